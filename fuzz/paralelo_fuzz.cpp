// The batch on several threads against the single-thread reader on any
// bytes, options, block size and number of workers: the same output, counts
// and usage error.
//   bytes 0 and 2: the options (opcoes_lote.h); byte 1: the block size;
//   byte 3: workers
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "opcoes_lote.h"
#include "paralelo.h"

namespace {

int memoria(std::string_view conteudo) {
  const int fd = ::memfd_create("paralelo-fuzz", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, conteudo.data(), conteudo.size()) != static_cast<ssize_t>(conteudo.size())) std::abort();
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 4) return 0;
  const ckie::lote::Opcoes opcoes = Opcoes_Do_Fuzzer(dados);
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
  if (d.erro_de_uso.empty() && (d.fim != ckie::lote::Fim::lido || d.contagem != leitor.contagem())) std::abort();
  return 0;
}
