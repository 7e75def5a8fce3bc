// The batch reader on any bytes: one output line per input line, and the
// same output however the input is split into pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lote.h"

namespace {

std::string ler(std::string_view entrada, std::size_t pedaco, bool explica) {
  ckie::lote::Saida_Texto saida;
  ckie::lote::Leitor leitor(saida, explica);
  for (std::size_t i = 0; i < entrada.size(); i += pedaco) leitor.alimentar(entrada.substr(i, pedaco));
  leitor.terminar();
  if (leitor.contagem().linhas() != static_cast<std::size_t>(std::count(entrada.begin(), entrada.end(), '\n')) +
                                        (!entrada.empty() && entrada.back() != '\n'))
    std::abort();
  return saida.texto();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 1) return 0;
  const bool explica = dados[0] & 1;
  const std::size_t pedaco = 1 + (dados[0] >> 1);
  const std::string_view entrada(reinterpret_cast<const char*>(dados) + 1, n - 1);
  const std::string inteiro = ler(entrada, entrada.size() + 1, explica);
  const std::size_t linhas = static_cast<std::size_t>(std::count(entrada.begin(), entrada.end(), '\n')) +
                             (!entrada.empty() && entrada.back() != '\n');
  if (static_cast<std::size_t>(std::count(inteiro.begin(), inteiro.end(), '\n')) != linhas) std::abort();
  if (ler(entrada, pedaco, explica) != inteiro) std::abort();
  return 0;
}
