// The extension validador_ie: the engine's checks as SQL functions
// (validador_ie--1.0.sql declares them). Texts are read where they lie, never
// copied; ereport leaves by longjmp, so it is called only where no C++ object
// needs destroying, and no exception ever reaches PostgreSQL's frames.
#include <cstddef>
#include <string_view>

#include "funcoes_sql.h"

// After the C++ headers: PostgreSQL's headers define printf and its kin as macros.
extern "C" {
#include "postgres.h"

#include "catalog/pg_type.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/array.h"
#include "utils/builtins.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(ie_valida);
PG_FUNCTION_INFO_V1(ie_motivo);
PG_FUNCTION_INFO_V1(ie_formata);
PG_FUNCTION_INFO_V1(ie_mascara);
PG_FUNCTION_INFO_V1(ie_detecta);
}

namespace {

std::string_view texto(const text* t) { return {VARDATA_ANY(t), VARSIZE_ANY_EXHDR(t)}; }

void sem_memoria() { ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"))); }

// The rule set named by argument `n` ('vigentes' when the call has none).
ckie::Regras regras_pedidas(FunctionCallInfo fcinfo, int n) {
  ckie::Regras regras = ckie::Regras::vigentes;
  if (PG_NARGS() <= n) return regras;
  const text* t = PG_GETARG_TEXT_PP(n);
  const std::string_view nome = texto(t);
  if (!ckie::sql::Regras_De(nome, regras)) {
    // At most 64 bytes of what was given, cut between characters.
    const int n_bytes = pg_mbcliplen(nome.data(), static_cast<int>(nome.size()), 64);
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("regras desconhecidas: \"%.*s\"", n_bytes, nome.data()),
                    errhint("As regras são %s.", ckie::sql::Regras_Aceitas)));
  }
  return regras;
}

// A text of the engine (UTF-8) in the database's encoding.
text* resposta(const char* s, std::size_t n) {
  const char* convertido = pg_any_to_server(s, static_cast<int>(n), PG_UTF8);
  return cstring_to_text_with_len(convertido, convertido == s ? static_cast<int>(n) : static_cast<int>(strlen(convertido)));
}

}  // namespace

extern "C" {

Datum ie_valida(PG_FUNCTION_ARGS) {
  const std::string_view uf = texto(PG_GETARG_TEXT_PP(0)), ie = texto(PG_GETARG_TEXT_PP(1));
  const int v = ckie::sql::Valida(uf, ie, regras_pedidas(fcinfo, 2));
  if (v < 0) sem_memoria();
  PG_RETURN_BOOL(v == 1);
}

Datum ie_motivo(PG_FUNCTION_ARGS) {
  const std::string_view uf = texto(PG_GETARG_TEXT_PP(0)), ie = texto(PG_GETARG_TEXT_PP(1));
  char b[256];
  const std::ptrdiff_t n = ckie::sql::Motivo(uf, ie, regras_pedidas(fcinfo, 2), b);
  if (n < 0) sem_memoria();
  if (n == 0) PG_RETURN_NULL();  // valid: no reason
  PG_RETURN_TEXT_P(resposta(b, static_cast<std::size_t>(n)));
}

Datum ie_formata(PG_FUNCTION_ARGS) {
  const std::string_view uf = texto(PG_GETARG_TEXT_PP(0)), ie = texto(PG_GETARG_TEXT_PP(1));
  char b[24];
  const std::ptrdiff_t n = ckie::sql::Formata(uf, ie, regras_pedidas(fcinfo, 2), b);
  if (n < 0) sem_memoria();
  if (n == 0) PG_RETURN_NULL();  // an unknown state, or digits that fill no layout
  PG_RETURN_TEXT_P(cstring_to_text_with_len(b, static_cast<int>(n)));
}

Datum ie_mascara(PG_FUNCTION_ARGS) {
  const std::string_view m = ckie::sql::Mascara_De(texto(PG_GETARG_TEXT_PP(0)));
  if (m.empty()) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text_with_len(m.data(), static_cast<int>(m.size())));
}

Datum ie_detecta(PG_FUNCTION_ARGS) {
  const std::string_view ie = texto(PG_GETARG_TEXT_PP(0));
  const std::int64_t estados = ckie::sql::Detecta(ie, regras_pedidas(fcinfo, 1));
  if (estados < 0) sem_memoria();
  Datum codigos[ckie::Estados.size()];
  int n = 0;
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (estados >> i & 1)
      codigos[n++] = PointerGetDatum(cstring_to_text_with_len(ckie::Estados[i].data(), 2));
  PG_RETURN_ARRAYTYPE_P(construct_array(codigos, n, TEXTOID, -1, false, TYPALIGN_INT));
}

}  // extern "C"
