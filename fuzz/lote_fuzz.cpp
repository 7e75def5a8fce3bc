// The batch reader on any bytes, any column choice and encoding: the same
// output however the input is split into pieces, every input byte found in
// the output in order, nothing written when the columns cannot be told, and
// a stray quote never swallowing more than a record's room of what follows.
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
  // The input is a subsequence of the output, but for line ends at its very
  // end (in UTF-16, their NUL halves too).
  std::string_view e = entrada;
  while (!e.empty() && (e.back() == '\r' || e.back() == '\n' || e.back() == '\0')) e.remove_suffix(1);
  std::size_t k = 0;
  for (char c : inteiro.saida) k += k < e.size() && c == e[k];
  if (k != e.size()) std::abort();

  // Plain records after it: whatever quote it leaves open, at most a
  // record's room of them is taken into one record, the rest judged each.
  // Their state is an IBGE number, so that with the columns either way round
  // no such record looks like a header (one that did would make the rest,
  // all equal to it, pass as headers, uncounted).
  using ckie::lote::Codificacao;
  const bool utf16 = opcoes.codificacao == Codificacao::utf16le || opcoes.codificacao == Codificacao::utf16be ||
                     entrada.starts_with("\xFF\xFE") || entrada.starts_with("\xFE\xFF");
  if (utf16) return 0;
  constexpr std::string_view plano = "35;790443516292\n";
  constexpr std::size_t planos = 6000;
  static const std::string cauda = [&] {
    std::string c;
    for (std::size_t i = 0; i < planos; ++i) c += plano;
    return c;
  }();
  const Resultado seguido = ler(std::string(entrada) + "\n" + cauda, 4096, opcoes);
  if (seguido.erro_de_uso.empty() && seguido.registros + ckie::lote::maximo_registro / plano.size() + 2 < planos)
    std::abort();
  return 0;
}
