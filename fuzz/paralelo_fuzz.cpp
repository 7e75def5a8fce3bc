// The batch on several threads against the single-thread reader on any
// bytes, options, block size and number of workers: the same output, counts
// and usage error.
//   byte 0: bit 0 --explica; bits 1-2 the separator (found, tab, ';', ',');
//           bits 3-4 the columns (two fields, by position, by name, one by name)
//   byte 1: the block size; byte 2: positions or which names; byte 3: workers
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "paralelo.h"

namespace {

int memoria(std::string_view conteudo) {
  const int fd = ::memfd_create("paralelo-fuzz", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, conteudo.data(), conteudo.size()) != static_cast<ssize_t>(conteudo.size())) std::abort();
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

bool iguais(const ckie::lote::Contagem& a, const ckie::lote::Contagem& b) {
  return a.valida == b.valida && a.invalida == b.invalida && a.erro == b.erro && a.isento == b.isento;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 4) return 0;
  ckie::lote::Opcoes opcoes;
  opcoes.explica = dados[0] & 1;
  opcoes.separador = "\0\t;,"[dados[0] >> 1 & 3];
  constexpr const char* nomes[] = {"UF", "ie", "Inscrição Estadual", "estado", "x"};
  switch (dados[0] >> 3 & 3) {
    case 1: opcoes.uf.posicao = 1 + (dados[2] & 7), opcoes.ie.posicao = 1 + (dados[2] >> 3 & 7); break;
    case 2: opcoes.uf.nome = nomes[dados[2] % 5], opcoes.ie.nome = nomes[dados[2] / 5 % 5]; break;
    case 3: opcoes.ie.nome = nomes[dados[2] % 5]; break;
    default: break;
  }
  ckie::lote::Paralelo paralelo;
  paralelo.bloco = 1 + std::size_t{dados[1]} * 37;
  paralelo.trabalhadores = 1 + dados[3] % 4;
  const std::string_view entrada(reinterpret_cast<const char*>(dados) + 4, n - 4);

  ckie::lote::Saida_Texto um;
  ckie::lote::Leitor leitor(um, opcoes);
  if (leitor.alimentar(entrada)) leitor.terminar();
  const std::string esperada = leitor.erro_de_uso().empty() ? um.texto() : "";

  const int in = memoria(entrada), out = memoria("");
  const ckie::lote::Desfecho d = ckie::lote::Ler_Em_Paralelo(in, out, opcoes, paralelo);
  std::string saida(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
  if (::pread(out, saida.data(), saida.size(), 0) != static_cast<ssize_t>(saida.size())) std::abort();
  ::close(in);
  ::close(out);
  if (saida != esperada || d.erro_de_uso != leitor.erro_de_uso()) std::abort();
  if (d.erro_de_uso.empty() && (d.fim != ckie::lote::Fim::lido || !iguais(d.contagem, leitor.contagem()))) std::abort();
  return 0;
}
