// CKIE: tells whether a Brazilian state registration number (Inscrição
// Estadual, IE) is valid for one of the 27 states, and why not when it isn't.
//
//   ckie::Validar("0100482300112", "AC")        -> Veredito::valida
//   ckie::Validar("01.004.823/001-13", "acre")  -> Veredito::invalida
//   ckie::Explicar(ckie::Analisar("01.004.823/001-13", "AC"))
//       -> "dígito verificador 13: esperado 2, encontrado 3"
//   ckie::Validar("ISENTO", "SP")               -> Veredito::isento
//   ckie::Mascara("PE")                         -> "00.0.000.0000000-0"
//
// The rules in force today (Regras::vigentes) are the default; the classic
// rules (Regras::classicas) are one argument away. A state is read as people
// write it (Ler_Estado): "SP", " sp ", "S.P.", "São Paulo", "35".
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

#include "ckie_versao.h"  // CKIE_VERSAO, "1.1.0"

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

// Index in `Estados` of a state as people write it, in UTF-8: its code in any
// case ("sp"), dotted or spaced ("S.P.", "s p"), its name with or without
// accents in any case ("São Paulo", "SAO PAULO"), or its IBGE number (11 to
// 53); blanks and no-break spaces around it ignored. -1 for any other text.
// Every function below that takes a state reads it so.
int Ler_Estado(std::string_view uf);

// ---- What a number is before the rules ---------------------------------------

// The word written by those exempt from registration: ISENTO or ISENTA, in
// any case, perhaps with trailing dots, blanks around it ignored.
bool E_Isento(std::string_view inscricao);
// Nothing to check: a blank text, or a database's null (NULL in any case, \N).
bool E_Vazia(std::string_view inscricao);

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
// The entry mask of `uf` (its layout in the classic rules), or the empty text
// for a text that is no state.
std::string_view Mascara(std::string_view uf);

// The component's `Mascara_Inscricao` on its field `DIE`: for one of the 27
// codes sets `DIE` to the zero template and gives the entry mask; for any other
// text leaves `DIE` alone and gives its first four characters, trimmed.
std::u16string Mascara_Inscricao(std::u16string_view estado, std::u16string& DIE);

// ---- Checking ------------------------------------------------------------

// The verdict on a number, decided in this order: `vazia` (E_Vazia), `erro`
// for a state that Ler_Estado does not read, `isento` (E_Isento), then the
// rules: `invalida` for a character they refuse, `erro` for a number without
// a digit, otherwise `valida` or `invalida`.
enum class Veredito : std::uint8_t { valida, invalida, erro, isento, vazia };

// The verdict as a word: "valida", "invalida", "erro", "isento", "vazia".
std::string_view Palavra(Veredito v);

// Which rules: those in force today, where states changed their numbers since
// the classic rules were written (the default; see docs/rules-in-force.md),
// or the classic ones.
//   In force, a number is its digits, the separators people write (".", "-",
//   "/", blanks) and SP's rural P; any other character makes it `invalida`;
//   and a number is never made valid by zeros put in front of it (only MT's
//   nine digits are read so, as the state reads them).
//   The classic rules keep the digits of any text and drop the rest, and CE,
//   MT and RO's fourteen-digit form fill short numbers with zeros in front.
enum class Regras : std::uint8_t { classicas, vigentes };

// A rule set by its name, as every face takes it: "vigentes" or "classicas",
// in any case, with or without the accent ("Clássicas"). False, `regras`
// untouched, for any other text.
bool Ler_Regras(std::string_view nome, Regras& regras);

// The dispatcher: the rule of `uf` (upper-cased, nothing else) on `numero`,
// blanks at its ends trimmed; for RO in the classic rules the nine-digit form,
// then the fourteen-digit form. False for a code that is not one of the 27.
bool Validar_Estado(std::string_view numero, std::string_view uf, Regras regras = Regras::vigentes);

// A number as typed, for a state as written: the verdict, in the order above.
Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras = Regras::vigentes);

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

// What decided the verdict.
enum class Causa : std::uint8_t {
  regras,       // the rules: `motivos` holds why each form refused the number
  vazia,        // a blank number
  nula,         // a database's null (NULL, \N)
  estado,       // a state that is none of the 27 (`citado` quotes it)
  isento,       // the exempt word
  caractere,    // a character the rules in force refuse (`citado` quotes it)
  sem_digitos,  // a number without a digit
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
  Veredito veredito = Veredito::vazia;
  bool estado_conhecido = false;
  std::uint8_t formas = 0;  // forms tried; each failed one has its Motivo
  std::array<Motivo, 2> motivos{};
  Causa causa = Causa::vazia;
  std::int8_t estado = -1;  // index in Estados, -1 when unknown
  // The state's text (at most 40 characters, "…" after when cut) or the
  // character refused, as UTF-8 (a byte that is not UTF-8 becomes U+FFFD).
  std::string_view citado() const { return {citado_, n_citado_}; }
  // The number with the zeros in front that make it valid, when the rules
  // refused it without them (a spreadsheet or an ERP dropped them); with
  // `completar_zeros`, such a number is `valida`.
  std::string_view com_zeros() const { return {zeros_, n_zeros_}; }

  char citado_[168];
  char zeros_[16];
  std::uint8_t n_citado_ = 0, n_zeros_ = 0;
};

// `Validar`, with what decided it: the reason of each form that refused the
// number, or what came before the rules. With `completar_zeros`, a number
// that is valid once zeros are put in front of it is `valida`.
Analise Analisar(std::string_view inscricao, std::string_view uf, Regras regras = Regras::vigentes,
                 bool completar_zeros = false);

// The reason in Portuguese, as validar-ie --explica gives it: empty for a
// valid number (unless completed with zeros) and for the exempt word;
// "número vazio", "estado desconhecido: «XX»", "caractere inválido na
// inscrição: «&»", "dígito verificador 13: esperado 2, encontrado 3" ...
// Writes at most `cap` bytes to `saida` (256 always suffice), never cutting a
// character, and gives the count.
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

// A random number that the rules of `uf` accept, drawn from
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
Gerado Gerar(std::string_view uf, Aleatorio aleatorio, Regras regras = Regras::vigentes);

// The states whose rules accept `numero`: bit i for Estados[i].
std::uint32_t Detectar(std::string_view numero, Regras regras = Regras::vigentes);

// The digits of `numero` placed into a layout of `uf`, its
// separators as they stand, into `saida` (room for 20 characters): the layout
// of the form of `regras` that holds that many digits (PE's nine digits in
// the rules in force: "0321418-40"; SP's rural producer with its P:
// "P-01100424.3/002"), else the state's own. Gives the length, 0 when the
// code is unknown or the digits fill no layout. Whatever `Gerar` makes, in
// either rule set, comes back as its `formatado()`.
std::size_t Formatar(std::string_view numero, std::string_view uf, char* saida, Regras regras = Regras::vigentes);

// The layouts a state's numbers take in `regras`: in the classic rules its one
// layout; in force, one for each form, without repeats, in the rules' order
// (PE: "*******-**", then "**.*.***.*******-*"). None for an unknown state.
struct Formato {
  std::string_view desenho;  // "*******-**"
  std::string_view mascara;  // "0000000-00", as the entry field takes it
  std::uint8_t digitos;      // the "*" of the layout
  char letra;                // a letter before the digits (SP's rural "P"), or 0
};
struct Formatos {
  std::array<Formato, 2> lista;
  std::size_t n = 0;
  const Formato* begin() const { return lista.data(); }
  const Formato* end() const { return lista.data() + n; }
};
Formatos Formatos_De(std::string_view uf, Regras regras = Regras::vigentes);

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
