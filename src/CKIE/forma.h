// The vocabulary in which every state's rule is written: a length, an
// optional test of fixed digits, and one or two check digits, each a weighted
// sum over positions, a remainder and a mapping of that remainder to a digit.
// A rule is a constant `Forma`; one frame (conferir.h) runs them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "CKIE.h"

namespace ckie {

// How a remainder r (or, for AM, the sum S itself) becomes the expected digit.
enum class Mapa : std::uint8_t {
  A,      // r = 0 or 1 gives 0; any other r gives 11 - r
  B,      // 11 - r, less 10 when that is 10 or 11: r = 0 gives 1, r = 1 gives 0
  C,      // r itself, except that 10 gives 0
  Dez,    // modulus 10: 0 when r is 0, otherwise 10 - r
  Resto,  // r itself, no mapping
  AM,     // S below 11: 11 - S; otherwise mapping A of S mod 11
};

inline constexpr std::uint8_t sem_limite = 255;

// Lengths accepted, and the zeros put in front of a shorter string.
struct Comprimento {
  std::uint8_t min = 0;
  std::uint8_t max = sem_limite;
  std::uint8_t zeros_ate = 0;  // fill with "0" on the left up to this length
};

constexpr Comprimento exatamente(std::uint8_t n) { return {n, n, 0}; }

// A set of values of a run of up to three digits, written as in the tables:
// "24", "10 11 15", "01 02 03 99", "001-467".
class Conjunto {
 public:
  constexpr Conjunto() = default;
  constexpr Conjunto(const char* texto) : texto_(texto) {  // NOLINT: reads as its row
    std::size_t i = 0;
    auto numero = [&] {
      unsigned v = 0;
      while (i < texto_.size() && texto_[i] >= '0' && texto_[i] <= '9') v = v * 10 + unsigned(texto_[i++] - '0');
      return v;
    };
    while (i < texto_.size()) {
      if (texto_[i] == ' ') { ++i; continue; }
      const unsigned de = numero();
      const unsigned ate = i < texto_.size() && texto_[i] == '-' ? (++i, numero()) : de;
      for (unsigned v = de; v <= ate && v < 1000; ++v) bits_[v / 64] |= std::uint64_t{1} << (v % 64);
    }
  }
  constexpr bool contem(unsigned v) const { return v < 1000 && (bits_[v / 64] >> (v % 64) & 1); }
  // The same with no test of the bound, for v below 1024: a load, not a branch.
  constexpr unsigned bit(unsigned v) const { return bits_[v / 64 % 16] >> (v % 64) & 1; }
  constexpr std::string_view texto() const { return texto_; }

 private:
  std::string_view texto_;
  std::array<std::uint64_t, 16> bits_{};
};

// Digits `de` to `ate`, read as one number, must lie in `valores`.
struct Condicao {
  std::uint8_t de = 0, ate = 0;  // 0: no test
  Conjunto valores{};
};

// A weighted sum over the positions from `de` on, weights left to right.
// A weight of 0 leaves its position out of the sum.
inline constexpr std::size_t posicoes = 16;  // the most positions a sum reads

struct Soma {
  std::array<std::uint8_t, posicoes> peso{};  // weight of digit k at peso[k - 1]
  std::uint8_t ultima = 0;                    // the last position listed
  constexpr Soma() = default;
  constexpr Soma(std::uint8_t de, std::initializer_list<std::uint8_t> pesos)
      : ultima(static_cast<std::uint8_t>(de - 1 + pesos.size())) {
    std::size_t k = de - 1u;
    for (auto w : pesos) peso[k++] = w;
  }
};

// AP and GO: where the value N of the digits ahead of the check digit lies
// in [de, ate], `soma` is added to S and r = 0 and r = 1 give `r0` and `r1`
// (mapping A gives 0 for both).
struct Faixa {
  std::uint32_t de, ate;
  std::uint8_t soma, r0, r1;
};

// One check digit: the digit at `digito` must equal the mapping of
// (fator * S) mod `modulo`.
struct Verificador {
  std::uint8_t digito = 0;
  Soma soma{};
  std::uint8_t modulo = 11;
  Mapa mapa = Mapa::A;
  std::uint8_t fator = 1;        // AL, RN: r is the remainder of 10 * S
  bool algarismos = false;       // MG: a product of 10 or more counts less 9
  std::span<const Faixa> faixas{};
};

// GO's single number: when the digits ahead of the check digit read `valor`,
// the check digits in `aceitos` are valid at once.
struct Excecao {
  std::uint32_t valor;
  std::string_view aceitos;
};

// BA: when the digit at `posicao` is in `onze`, every check digit uses
// modulus 11 and mapping A instead of its own modulus and mapping.
struct Troca_Modulo {
  std::uint8_t posicao = 0;  // 0: no choice
  Conjunto onze{};
};

struct Forma {
  std::string_view nome;
  Comprimento comprimento{};
  Condicao condicao{};
  const Excecao* excecao = nullptr;
  Troca_Modulo troca{};
  std::array<Verificador, 2> verificadores{};
  // RO_14: keeps the digits of any text, with no all-digits test, and on a
  // string longer than its weights runs the sum over all digits but the last,
  // the weights going on in their cycle (after 2 comes 9 again).
  bool qualquer_texto = false;
  char letra = 0;             // SP's rural producers: "P" before the digits
  std::string_view desenho{};  // the layout, where it is not the state's own
};

// The same form under another name, with another test of fixed digits,
// other lengths or another layout.
constexpr Forma com_nome(Forma f, std::string_view nome) {
  f.nome = nome;
  return f;
}
constexpr Forma com_condicao(Forma f, Condicao c) {
  f.condicao = c;
  return f;
}
constexpr Forma com_comprimento(Forma f, Comprimento c) {
  f.comprimento = c;
  return f;
}
constexpr Forma com_desenho(Forma f, std::string_view desenho) {
  f.desenho = desenho;
  return f;
}

// A digit string laid out for the sums: its first digits in `d`, followed by
// at least `posicoes` characters "0", and the whole string beside them.
struct Cadeia {
  static constexpr std::size_t guardados = 64;
  alignas(16) char d[guardados + posicoes];
  std::string_view inteira;
  char letra = 0;  // a letter that came before the digits (SP's "P")

  // `s` holds digits only.
  explicit Cadeia(std::string_view s);
  Cadeia() = default;
  std::size_t size() const { return inteira.size(); }
};

struct Linha_Vetorial;

// A rule ready to run: its form, and the frame compiled for that form alone
// (see conferir.h), once answering whether it accepts, once why not; and the
// form laid out for the vectors (vetor.h).
struct Regra {
  const Forma* forma;
  bool (*aceita)(const Cadeia&);
  Motivo (*motivo)(const Cadeia&);
  const Linha_Vetorial* vetor;
};

// A rule on any text: a non-digit fails the all-digits test (RO_14 drops
// non-digits); a digit string goes on to the rule itself.
Motivo Conferir(const Regra& regra, std::string_view s);
inline bool Aceita(const Regra& regra, std::string_view s) { return Conferir(regra, s).teste == Teste::nenhum; }

// The rules of one state, tried in order: valid when one accepts.
struct Regras_Estado {
  std::array<const Regra*, 2> regras;
  std::size_t n;
  bool (*aceita)(const Cadeia&);  // one call for the whole state
  char letra;                     // a letter its numbers may begin with, kept from the text
  std::array<const Linha_Vetorial*, 2> vetores;  // each form in lanes
  bool vetorial;                  // every form fits the lanes (vetor.h)
  // The rules in force: a character other than digits, separators, blanks
  // and `letra` before the digits makes the number invalid.
  bool estrito;
  auto begin() const { return regras.begin(); }
  auto end() const { return regras.begin() + n; }
};
// Each state's rules, in the order of Estados.
extern const std::array<Regras_Estado, 27> regras_classicas, regras_vigentes;
inline const Regras_Estado& Regras_De(int estado, Regras regras = Regras::vigentes) {
  return (regras == Regras::vigentes ? regras_vigentes : regras_classicas)[static_cast<std::size_t>(estado)];
}

namespace quadro {
// Code of two capitals -> index in Estados.
inline constexpr auto indices = [] {
  std::array<std::int8_t, 26 * 26> t{};
  t.fill(-1);
  for (std::size_t i = 0; i < Estados.size(); ++i) t[(Estados[i][0] - 'A') * 26 + (Estados[i][1] - 'A')] = static_cast<std::int8_t>(i);
  return t;
}();
inline int indice(unsigned i, unsigned j) { return i < 26 && j < 26 ? indices[i * 26 + j] : -1; }

// A code in any case by the low five bits of its two bytes: 1 + its index in
// Estados, or 0; then the code in small letters (bit 5 set in each byte),
// which the text must match. Two loads, where tests of each letter would be
// branches.
inline constexpr auto por_bits = [] {
  std::array<std::uint8_t, 1024> t{};
  for (std::size_t i = 0; i < Estados.size(); ++i)
    t[(Estados[i][0] & 31u) << 5 | (Estados[i][1] & 31u)] = static_cast<std::uint8_t>(i + 1);
  return t;
}();
inline constexpr auto minusculos = [] {
  std::array<std::uint16_t, 28> t{};  // 0: none; no text of two bytes with bit 5 set is 0
  for (std::size_t i = 0; i < Estados.size(); ++i)
    t[i + 1] = static_cast<std::uint16_t>((Estados[i][0] | 0x20u) | (Estados[i][1] | 0x20u) << 8);
  return t;
}();
}  // namespace quadro

// Index in Estados of a code in any case; -1 for any other text.
inline int Indice_Maiusculo(std::string_view uf) {
  if (uf.size() != 2) return -1;
  const unsigned a = static_cast<unsigned char>(uf[0]), b = static_cast<unsigned char>(uf[1]);
  const unsigned k = quadro::por_bits[(a & 31u) << 5 | (b & 31u)];
  return ((a | 0x20u) | (b | 0x20u) << 8) == quadro::minusculos[k] ? static_cast<int>(k) - 1 : -1;
}

// `letra` (0: none) when the typed `texto` begins with it, blanks trimmed,
// in any case: the letter as a check reads it (SP's "P"); 0 otherwise.
inline char Letra_Lida(std::string_view texto, char letra) {
  if (!letra) return 0;
  texto = Aparar(texto);
  return !texto.empty() && (texto[0] & ~0x20) == letra ? letra : 0;
}

// The state's rules for a code in any case; null when it is none of the 27.
inline const Regras_Estado* Regras_Do_Codigo(std::string_view uf, Regras regras) {
  const int i = Indice_Maiusculo(uf);
  return i >= 0 ? &Regras_De(i, regras) : nullptr;
}

// The same for a state as Ler_Estado reads it: the usual code at once, any
// other spelling out of line.
inline const Regras_Estado* Regras_Do_Estado(std::string_view uf, Regras regras) {
  int i = Indice_Maiusculo(uf);
  if (i < 0) [[unlikely]]
    i = Ler_Estado(uf);
  return i >= 0 ? &Regras_De(i, regras) : nullptr;
}

// A database's null among the numbers E_Vazia finds empty: NULL, \N.
bool E_Nula(std::string_view inscricao);

// What was typed, quoted as the reasons quote it (and the SQL faces their
// messages): up to `maximo` characters of `s` into `saida` (`cap` bytes, at
// least 7), as UTF-8, a byte that begins no character as U+FFFD, and "…"
// after when `s` goes on. Gives the bytes written.
std::size_t Citar(std::string_view s, std::size_t maximo, char* saida, std::size_t cap);

// Where the first character that the rules in force refuse begins in
// `texto`: anything but digits, ".", "-", "/", blanks and, before the digits,
// the letter `letra` (any case; 0: none). npos when there is none.
std::size_t Alheio(std::string_view texto, char letra);

// Validar on `quantos` numbers laid end to end from `dados`, the k-th ending
// at fins[k] - base bytes from `dados` (a piece of a longer list, whose ends
// count from the list's start), of the state at estados[k] in Estados (any
// larger value: none, never valid): saida[k] is 1 where valid, 0 otherwise.
// The callers that hold many numbers in one buffer (the npm package): one
// call, in which the check runs inlined, where a call each would copy both
// texts' views into memory (as WebAssembly passes them) and save every
// register around it.
void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base, const unsigned char* estados,
                   std::size_t quantos, Regras regras, unsigned char* saida);

namespace quadro {
// The loop of Validar_Lista around a check `validar` (text, rules).
template <class F>
[[gnu::always_inline]] inline void em_lista(const char* dados, const std::uint32_t* fins, std::uint32_t base,
                                            const unsigned char* estados, std::size_t quantos, Regras regras,
                                            unsigned char* saida, F validar) {
  const auto& t = regras == Regras::vigentes ? regras_vigentes : regras_classicas;
  std::uint32_t de = base;
  for (std::size_t k = 0; k < quantos; ++k) {
    const std::uint32_t ate = fins[k];
    const unsigned e = estados[k];
    saida[k] = e < t.size() && validar(std::string_view(dados + (de - base), ate - de), &t[e]) == Veredito::valida;
    de = ate;
  }
}
}  // namespace quadro

}  // namespace ckie
