// CKIE: tells whether a Brazilian state registration number (Inscrição
// Estadual, IE) is valid for one of the 27 states, and why not when it isn't.
//
//   ckie::Validar("0722971028236", "AC")     -> Veredito::valida
//   ckie::Validar("07.229.710/282-37", "ac") -> Veredito::invalida
//   ckie::Explicar(ckie::Analisar("07.229.710/282-37", "AC"))
//       -> "dígito verificador 13: esperado 6, encontrado 7"
//   ckie::Mascara("PE")                      -> "00.0.000.0000000-0"
//
// Plain C++20, no dependencies. Every function is pure and thread-safe; the
// checks allocate nothing for numbers of up to 64 digits and throw nothing.
// Texts are UTF-8 (`std::string_view`); the component's own routines on UTF-16
// text take `std::u16string`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ckie_versao.h"  // CKIE_VERSAO, "1.0.0"

// What this header declares is the shared library's interface; the rest stays hidden.
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

namespace ckie {

// The 27 state codes, in the order of the window's list.
inline constexpr std::array<std::string_view, 27> Estados = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Index of `uf` in `Estados`, compared exactly (same case, no blanks); -1 if none.
int Indice_Estado(std::string_view uf);

// ---- Character routines ------------------------------------------------

// The characters "0" to "9" of `s`, in order; every other character is dropped.
std::string Somente_Digitos(std::string_view s);
// The same into `saida`, which has room for `s.size()` characters; gives the count.
std::size_t Somente_Digitos(std::string_view s, char* saida);
// `s` without the characters U+0000 to U+0020 at either end.
std::string_view Aparar(std::string_view s);
std::u16string_view Aparar(std::u16string_view s);
// True when every character of `s` is "0" to "9"; true for the empty text.
bool Todos_Digitos(std::string_view s);
constexpr std::int8_t Valor_Digito(char c) { return static_cast<std::int8_t>(c - 48); }
constexpr char Caractere_Digito(std::int8_t d) { return static_cast<char>(d + 48); }

// ---- Layouts -------------------------------------------------------------

// A state's layout ("*" a digit position), its zero template and entry mask.
struct Layout {
  std::string_view uf;
  std::string_view desenho;  // "**.***.***/***-**"
  std::string_view zeros;    // "0000000000000"
  std::string_view mascara;  // "00.000.000/000-00"
};
// The layout of `uf`, compared exactly; nullptr for any other text.
const Layout* Layout_De(std::string_view uf);
// The entry mask of `uf`, or the empty text when `uf` is not one of the 27 codes.
std::string_view Mascara(std::string_view uf);

// The component's `Mascara_Inscricao` on its field `DIE`: for one of the 27
// codes sets `DIE` to the zero template and gives the entry mask; for any other
// text leaves `DIE` alone and gives its first four characters, trimmed.
std::u16string Mascara_Inscricao(std::u16string_view estado, std::u16string& DIE);

// ---- Checking ------------------------------------------------------------

enum class Veredito : std::uint8_t { valida, invalida, erro };

// Which rules: the classic ones (the default everywhere), or those in force
// today, where states changed their numbers since (see docs/rules-in-force.md).
enum class Regras : std::uint8_t { classicas, vigentes };

// The dispatcher: the rule of `uf` (upper-cased) on `numero`, blanks at its
// ends trimmed; for RO the nine-digit form, then the fourteen-digit form.
// False for a code that is not one of the 27.
bool Validar_Estado(std::string_view numero, std::string_view uf, Regras regras = Regras::classicas);

// A number as typed: its digits are kept; with no digit, `erro`; otherwise
// `Validar_Estado` on them. In the rules in force, SP also keeps a leading P.
Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras = Regras::classicas);

// ---- Why a number fails ----------------------------------------------------

// The first test of a rule that failed.
enum class Teste : std::uint8_t {
  nenhum,       // every test passed
  comprimento,  // wrong number of digits
  digitos,      // a character that is no digit
  condicao,     // wrong prefix, range or fixed digits
  letra,        // the letter the form begins with is missing
  verificador,  // a check digit differs from the one computed
};

struct Motivo {
  Teste teste = Teste::nenhum;
  std::uint8_t de = 0, ate = 0;            // digits tested (a check digit: de == ate)
  std::uint8_t min = 0, max = 0;           // lengths accepted (255: no limit)
  std::int16_t esperado = 0, encontrado = 0;  // the digit, or the value of digits de..ate
  std::size_t recebidos = 0;               // digits received
  std::string_view permitidos;             // values accepted at de..ate: "10 11 15", "001-467"; or the letter
  std::string_view forma;                  // which form, where a state has several
};

struct Analise {
  Veredito veredito = Veredito::erro;
  bool estado_conhecido = false;
  std::uint8_t formas = 0;  // forms tried; each failed one has its Motivo
  std::array<Motivo, 2> motivos{};
};

// `Validar`, with the reason of each form that refused the number.
Analise Analisar(std::string_view inscricao, std::string_view uf, Regras regras = Regras::classicas);

// The reason in Portuguese, empty for a valid number: writes at most `cap`
// characters to `saida` (256 always suffice) and gives the count.
std::size_t Explicar(const Analise& a, char* saida, std::size_t cap);
std::string Explicar(const Analise& a);

// ---- Generating, detecting, formatting --------------------------------------

// A random source: uniform 64-bit values (std::mt19937_64 and its kin).
struct Aleatorio {
  std::uint64_t (*proximo)(void* estado);
  void* estado;
  template <class G>
  static Aleatorio De(G& g) {
    return {[](void* e) { return static_cast<std::uint64_t>((*static_cast<G*>(e))()); }, &g};
  }
};

// A random number that the rules of `uf` (upper-cased) accept, drawn from
// every prefix, range and form they allow: as a check reads it (digits, with
// SP's P) and written in its layout. Of the layout's length in the classic
// rules (RO: the window's nine digits); in the rules in force, of its form's.
// Ends for any source: after 64 draws that give no number (a source that
// always returns 0, say), it gives a fixed number of the state.
struct Gerado {
  std::string_view numero() const { return {digitos, n_digitos}; }
  std::string_view formatado() const { return {texto, n_texto}; }
  char digitos[16];
  char texto[24];
  std::uint8_t n_digitos = 0, n_texto = 0;  // 0: not one of the 27 codes
};
Gerado Gerar(std::string_view uf, Aleatorio aleatorio, Regras regras = Regras::classicas);

// The states whose rules accept `numero`: bit i for Estados[i].
std::uint32_t Detectar(std::string_view numero, Regras regras = Regras::classicas);

// The digits of `numero` placed into a layout of `uf` (upper-cased), its
// separators as they stand, into `saida` (room for 20 characters): the layout
// of the form of `regras` that holds that many digits (PE's nine digits in
// the rules in force: "0321418-40"; SP's rural producer with its P:
// "P-01100424.3/002"), else the state's own. Gives the length, 0 when the
// code is unknown or the digits fill no layout. Whatever `Gerar` makes, in
// either rule set, comes back as its `formatado()`.
std::size_t Formatar(std::string_view numero, std::string_view uf, char* saida, Regras regras = Regras::classicas);

// ---- The rules, one per state (RO has two forms) ---------------------------
// Each takes a digit string and answers exactly as the state's rule.

bool Validar_AC(std::string_view s);
bool Validar_AL(std::string_view s);
bool Validar_AP(std::string_view s);
bool Validar_AM(std::string_view s);
bool Validar_BA(std::string_view s);
bool Validar_CE(std::string_view s);
bool Validar_DF(std::string_view s);
bool Validar_ES(std::string_view s);
bool Validar_GO(std::string_view s);
bool Validar_MA(std::string_view s);
bool Validar_MG(std::string_view s);
bool Validar_MT(std::string_view s);
bool Validar_MS(std::string_view s);
bool Validar_PA(std::string_view s);
bool Validar_PB(std::string_view s);
bool Validar_PR(std::string_view s);
bool Validar_PE(std::string_view s);
bool Validar_PI(std::string_view s);
bool Validar_RJ(std::string_view s);
bool Validar_RN(std::string_view s);
bool Validar_RS(std::string_view s);
bool Validar_RO(std::string_view s);
bool Validar_RO_14(std::string_view s);
bool Validar_RR(std::string_view s);
bool Validar_SC(std::string_view s);
bool Validar_SP(std::string_view s);
bool Validar_SE(std::string_view s);
bool Validar_TO(std::string_view s);

}  // namespace ckie

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif
