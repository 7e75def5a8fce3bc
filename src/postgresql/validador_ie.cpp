// The extension validador_ie: the engine's checks as SQL functions
// (validador_ie--1.1.sql declares them; validador_ie--1.0.sql, for the
// databases still at 1.0, the first five). The engine reads and writes UTF-8:
// in a database of another encoding the arguments are converted to it, and
// the answers back, a character that encoding cannot hold written without
// its accent, never an error; in SQL_ASCII the bytes stand as they are.
// Texts are otherwise read where they lie, never copied; ereport leaves by
// longjmp, so it is called only where no C++ object needs destroying, and no
// exception ever reaches PostgreSQL's frames.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <tuple>

#include "funcoes_sql.h"

// After the C++ headers: PostgreSQL's headers define printf and its kin as macros.
extern "C" {
#include "postgres.h"

#include "catalog/namespace.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/array.h"
#include "utils/builtins.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(ie_valida);
PG_FUNCTION_INFO_V1(ie_veredito);
PG_FUNCTION_INFO_V1(ie_motivo);
PG_FUNCTION_INFO_V1(ie_confere);
PG_FUNCTION_INFO_V1(ie_isento);
PG_FUNCTION_INFO_V1(ie_formata);
PG_FUNCTION_INFO_V1(ie_mascara);
PG_FUNCTION_INFO_V1(ie_mascara_1_1);
PG_FUNCTION_INFO_V1(ie_mascaras);
PG_FUNCTION_INFO_V1(ie_detecta);
}

namespace {

bool so_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the database's texts are other than the engine's: neither UTF-8
// nor SQL_ASCII. Every server encoding holds ASCII as it stands. A backend
// serves one database, so asked once, at the first call.
signed char outra = -1;
bool outra_codificacao() {
  if (outra < 0) [[unlikely]] {
    const int c = GetDatabaseEncoding();
    outra = c != PG_UTF8 && c != PG_SQL_ASCII;
  }
  return outra;
}

// `s`, in the database's encoding, in UTF-8.
[[gnu::noinline]] std::string_view em_utf8(std::string_view s) {
  if (so_ascii(s)) return s;
  const char* u = pg_server_to_any(s.data(), static_cast<int>(s.size()), PG_UTF8);
  return u == s.data() ? s : std::string_view{u, std::strlen(u)};
}

// Argument `n` as the engine reads it.
[[gnu::always_inline]] inline std::string_view argumento(FunctionCallInfo fcinfo, int n) {
  const text* t = PG_GETARG_TEXT_PP(n);
  const std::string_view s{VARDATA_ANY(t), VARSIZE_ANY_EXHDR(t)};
  return outra_codificacao() ? em_utf8(s) : s;
}

// What stands for the UTF-8 character `c` where the database's encoding
// has no room for it: the letter without its accent, " for « and », ... for
// the ellipsis, ? for any other.
std::string_view sem_acento(std::string_view c) {
  // U+00C0 to U+00FF
  static constexpr char latinas[] = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUY?saaaaaaaceeeeiiiidnooooo?ouuuuy?y";
  if (c.size() == 1) return c;
  if (c.size() == 2) {
    const unsigned u = (static_cast<unsigned char>(c[0]) & 0x1Fu) << 6 | (static_cast<unsigned char>(c[1]) & 0x3Fu);
    if (u >= 0xC0) return {latinas + (u - 0xC0), 1};
    if (u == 0xAB || u == 0xBB) return "\"";
  }
  if (c == "\xE2\x80\xA6") return "...";
  return "?";
}

// A text of the engine (UTF-8, at most a few hundred bytes) in the
// database's encoding, NUL-terminated, its length in `n`.
char* na_base(std::string_view s, int& n) {
  if (!outra_codificacao() || so_ascii(s)) {
    n = static_cast<int>(s.size());
    return pnstrdup(s.data(), s.size());
  }
  const int destino = GetDatabaseEncoding();
  const Oid conversao = FindDefaultConversionProc(PG_UTF8, destino);
  const std::size_t cap = s.size() * MAX_CONVERSION_GROWTH + 1;
  auto* saida = static_cast<unsigned char*>(palloc(cap));
  auto* origem = reinterpret_cast<unsigned char*>(const_cast<char*>(s.data()));
  std::size_t i = 0, k = 0;
  saida[0] = '\0';
  while (i < s.size()) {
    // As much as converts, then the character that does not.
    if (OidIsValid(conversao)) {
      i += static_cast<std::size_t>(pg_do_encoding_conversion_buf(conversao, PG_UTF8, destino, origem + i,
                                                                  static_cast<int>(s.size() - i), saida + k,
                                                                  static_cast<int>(cap - k), true));
      k += std::strlen(reinterpret_cast<char*>(saida + k));
      if (i >= s.size()) break;
    }
    const std::size_t comprimento = static_cast<std::size_t>(pg_utf_mblen(origem + i));
    const std::string_view troca = sem_acento(s.substr(i, comprimento));
    std::memcpy(saida + k, troca.data(), troca.size());
    k += troca.size();
    saida[k] = '\0';
    i += comprimento;
  }
  n = static_cast<int>(k);
  return reinterpret_cast<char*>(saida);
}

const char* na_base(std::string_view s) {
  int n;
  return na_base(s, n);
}

text* resposta(std::string_view s) {
  int n;
  const char* t = na_base(s, n);
  return cstring_to_text_with_len(t, n);
}

void sem_memoria() { ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"))); }

// The rule set named by argument `n` ('vigentes' when the call has none).
ckie::Regras regras_pedidas(FunctionCallInfo fcinfo, int n) {
  ckie::Regras regras = ckie::Regras::vigentes;
  if (PG_NARGS() <= n) return regras;
  const std::string_view nome = argumento(fcinfo, n);
  if (!ckie::sql::Regras_De(nome, regras)) {
    ckie::sql::Texto<64> dica;
    dica << "As regras são " << ckie::sql::Regras_Aceitas << ".";
    const char* erro = na_base(ckie::sql::Regras_Desconhecidas(nome).vista());
    const char* dica_na_base = na_base(dica.vista());
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg_internal("%s", erro),
                    errhint("%s", dica_na_base)));
  }
  return regras;
}

text* ascii(std::string_view s) { return cstring_to_text_with_len(s.data(), static_cast<int>(s.size())); }

// The verdict on arguments 0 and 1, the rule set in 2 (ie_isento has none:
// the exempt word is read before any rule).
[[gnu::always_inline]] inline ckie::Veredito veredito(FunctionCallInfo fcinfo) {
  const std::string_view uf = argumento(fcinfo, 0), ie = argumento(fcinfo, 1);
  const int v = ckie::sql::Veredito_De(uf, ie, regras_pedidas(fcinfo, 2));
  if (v < 0) sem_memoria();
  return static_cast<ckie::Veredito>(v);
}

// The same with why; gives the number.
std::string_view julgar(FunctionCallInfo fcinfo, ckie::Analise& a, ckie::sql::Texto<256>& motivo) {
  const std::string_view uf = argumento(fcinfo, 0), ie = argumento(fcinfo, 1);
  if (!ckie::sql::Julgar(uf, ie, regras_pedidas(fcinfo, 2), a, motivo)) sem_memoria();
  return ie;
}

}  // namespace

extern "C" {

Datum ie_valida(PG_FUNCTION_ARGS) { PG_RETURN_BOOL(veredito(fcinfo) == ckie::Veredito::valida); }

Datum ie_veredito(PG_FUNCTION_ARGS) { PG_RETURN_TEXT_P(ascii(ckie::Palavra(veredito(fcinfo)))); }

Datum ie_isento(PG_FUNCTION_ARGS) { PG_RETURN_BOOL(veredito(fcinfo) == ckie::Veredito::isento); }

Datum ie_motivo(PG_FUNCTION_ARGS) {
  ckie::Analise a;
  ckie::sql::Texto<256> motivo;
  julgar(fcinfo, a, motivo);
  if (a.veredito == ckie::Veredito::valida) PG_RETURN_NULL();  // no reason
  PG_RETURN_TEXT_P(resposta(motivo.vista()));
}

// In a CHECK constraint the error, not a bare "violates check constraint",
// tells the clerk why, as isn's input functions do.
Datum ie_confere(PG_FUNCTION_ARGS) {
  ckie::Analise a;
  ckie::sql::Texto<256> motivo;
  const std::string_view ie = julgar(fcinfo, a, motivo);
  if (a.veredito == ckie::Veredito::valida || a.veredito == ckie::Veredito::isento) PG_RETURN_BOOL(true);
  const char* recusa = na_base(ckie::sql::Recusa(ie, a, motivo.vista()).vista());
  ereport(ERROR, (errcode(ERRCODE_CHECK_VIOLATION), errmsg_internal("%s", recusa)));
  PG_RETURN_BOOL(false);  // not reached
}

Datum ie_formata(PG_FUNCTION_ARGS) {
  const std::string_view uf = argumento(fcinfo, 0), ie = argumento(fcinfo, 1);
  char b[24];
  const std::ptrdiff_t n = ckie::sql::Formata(uf, ie, regras_pedidas(fcinfo, 2), b);
  if (n < 0) sem_memoria();
  if (n == 0) PG_RETURN_NULL();  // an unknown state, or digits that fill no layout
  PG_RETURN_TEXT_P(ascii({b, static_cast<std::size_t>(n)}));
}

// 1.0's ie_mascara(uf): the mask of the layout of the classic rules.
Datum ie_mascara(PG_FUNCTION_ARGS) {
  const std::string_view m = ckie::Mascara(argumento(fcinfo, 0));
  if (m.empty()) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(ascii(m));
}

Datum ie_mascara_1_1(PG_FUNCTION_ARGS) {
  const auto m = ckie::sql::Mascaras(argumento(fcinfo, 0), regras_pedidas(fcinfo, 1));
  if (m.n == 0) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(ascii(m.vista()));
}

Datum ie_mascaras(PG_FUNCTION_ARGS) {
  const ckie::Formatos formatos = ckie::Formatos_De(argumento(fcinfo, 0), regras_pedidas(fcinfo, 1));
  if (formatos.n == 0) PG_RETURN_NULL();
  Datum mascaras[std::tuple_size_v<decltype(formatos.lista)>];
  int n = 0;
  for (const ckie::Formato& f : formatos) mascaras[n++] = PointerGetDatum(ascii(f.mascara));
  PG_RETURN_ARRAYTYPE_P(construct_array(mascaras, n, TEXTOID, -1, false, TYPALIGN_INT));
}

Datum ie_detecta(PG_FUNCTION_ARGS) {
  const std::string_view ie = argumento(fcinfo, 0);
  const std::int64_t estados = ckie::sql::Detecta(ie, regras_pedidas(fcinfo, 1));
  if (estados < 0) sem_memoria();
  Datum codigos[ckie::Estados.size()];
  int n = 0;
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (estados >> i & 1) codigos[n++] = PointerGetDatum(ascii(ckie::Estados[i]));
  PG_RETURN_ARRAYTYPE_P(construct_array(codigos, n, TEXTOID, -1, false, TYPALIGN_INT));
}

}  // extern "C"
