// The batch reader on any bytes and any column choice: the same output
// however the input is split into pieces, every input byte found in the
// output in order, and nothing written when the columns cannot be told.
//   bytes 0 and 2: the options (opcoes_lote.h); byte 1: the piece size
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lote.h"
#include "opcoes_lote.h"

namespace {

struct Resultado {
  std::string saida;
  std::string erro_de_uso;
  std::uint64_t registros;
};

Resultado ler(std::string_view entrada, std::size_t pedaco, const ckie::lote::Opcoes& opcoes) {
  ckie::lote::Saida_Texto saida;
  ckie::lote::Leitor leitor(saida, opcoes);
  for (std::size_t i = 0; i < entrada.size(); i += pedaco)
    if (!leitor.alimentar(entrada.substr(i, pedaco))) break;
  leitor.terminar();
  return {saida.texto(), leitor.erro_de_uso(), leitor.contagem().linhas()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 3) return 0;
  const ckie::lote::Opcoes opcoes = Opcoes_Do_Fuzzer(dados);
  const std::size_t pedaco = 1 + dados[1];
  const std::string_view entrada(reinterpret_cast<const char*>(dados) + 3, n - 3);

  const Resultado inteiro = ler(entrada, entrada.size() + 1, opcoes);
  const Resultado partido = ler(entrada, pedaco, opcoes);
  if (partido.saida != inteiro.saida || partido.erro_de_uso != inteiro.erro_de_uso ||
      partido.registros != inteiro.registros)
    std::abort();
  if (!inteiro.erro_de_uso.empty()) {
    if (!inteiro.saida.empty()) std::abort();
    return 0;
  }
  // The input is a subsequence of the output, but for line ends at its very end.
  std::string_view e = entrada;
  while (!e.empty() && (e.back() == '\r' || e.back() == '\n')) e.remove_suffix(1);
  std::size_t k = 0;
  for (char c : inteiro.saida) k += k < e.size() && c == e[k];
  if (k != e.size()) std::abort();
  return 0;
}
