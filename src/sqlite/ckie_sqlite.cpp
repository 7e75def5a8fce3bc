// The loadable extension libckie_sqlite: the engine's checks as SQLite
// functions, deterministic and innocuous, so fit for indexes, CHECK
// constraints and generated columns. NULL in any argument gives NULL.
//   ie_valida(uf, ie [, regras])   1 or 0
//   ie_motivo(uf, ie [, regras])   why not, in Portuguese; NULL when valid
//   ie_formata(uf, ie [, regras])  in the state's layout; NULL when none holds the digits
//   ie_mascara(uf)                 the entry mask; NULL for an unknown state
//   ie_detecta(ie [, regras])      the states that accept it, a JSON array: '["AC","DF","RO"]'
// regras is 'vigentes' (the default) or 'classicas'.
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "funcoes_sql.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

// Argument `i` as text: false (and NULL already answered) for SQL NULL.
bool argumento(sqlite3_context* ctx, sqlite3_value** argv, int i, std::string_view& s) {
  if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return false;
  }
  const unsigned char* t = sqlite3_value_text(argv[i]);
  if (t == nullptr) {  // no memory to convert it
    sqlite3_result_error_nomem(ctx);
    return false;
  }
  s = {reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(argv[i]))};
  return true;
}

// Arguments 0 to argc-2 as texts and the last, when there are `com_regras`, as the rule set.
template <int N>
bool argumentos(sqlite3_context* ctx, int argc, sqlite3_value** argv, std::string_view (&s)[N],
                ckie::Regras& regras) {
  for (int i = 0; i < N; ++i)
    if (!argumento(ctx, argv, i, s[i])) return false;
  regras = ckie::Regras::vigentes;
  if (argc == N) return true;
  std::string_view nome;
  if (!argumento(ctx, argv, N, nome)) return false;
  if (ckie::sql::Regras_De(nome, regras)) return true;
  char m[160];
  std::snprintf(m, sizeof m, "regras desconhecidas: \"%.*s\" (as regras são %s)",
                static_cast<int>(nome.size() > 64 ? 64 : nome.size()), nome.data(), ckie::sql::Regras_Aceitas);
  sqlite3_result_error(ctx, m, -1);
  return false;
}

void texto(sqlite3_context* ctx, const char* s, std::ptrdiff_t n) {
  if (n < 0) sqlite3_result_error_nomem(ctx);
  else if (n == 0) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, s, static_cast<int>(n), SQLITE_TRANSIENT);
}

void ie_valida(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  const int v = ckie::sql::Valida(a[0], a[1], regras);
  if (v < 0) return sqlite3_result_error_nomem(ctx);
  sqlite3_result_int(ctx, v);
}

void ie_motivo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  char b[256];
  texto(ctx, b, ckie::sql::Motivo(a[0], a[1], regras, b));
}

void ie_formata(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  char b[24];
  texto(ctx, b, ckie::sql::Formata(a[0], a[1], regras, b));
}

void ie_mascara(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string_view uf;
  if (!argumento(ctx, argv, 0, uf)) return;
  const std::string_view m = ckie::sql::Mascara_De(uf);
  texto(ctx, m.data(), static_cast<std::ptrdiff_t>(m.size()));
}

void ie_detecta(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[1];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  const std::int64_t estados = ckie::sql::Detecta(a[0], regras);
  if (estados < 0) return sqlite3_result_error_nomem(ctx);
  char b[2 + 5 * ckie::Estados.size()];
  std::size_t n = 0;
  b[n++] = '[';
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (estados >> i & 1) {
      if (n > 1) b[n++] = ',';
      b[n++] = '"';
      b[n++] = ckie::Estados[i][0];
      b[n++] = ckie::Estados[i][1];
      b[n++] = '"';
    }
  b[n++] = ']';
  sqlite3_result_text(ctx, b, static_cast<int>(n), SQLITE_TRANSIENT);
}

struct Funcao {
  const char* nome;
  int argumentos;
  void (*f)(sqlite3_context*, int, sqlite3_value**);
};
constexpr Funcao funcoes[] = {
    {"ie_valida", 2, ie_valida},   {"ie_valida", 3, ie_valida},   {"ie_motivo", 2, ie_motivo},
    {"ie_motivo", 3, ie_motivo},   {"ie_formata", 2, ie_formata}, {"ie_formata", 3, ie_formata},
    {"ie_mascara", 1, ie_mascara}, {"ie_detecta", 1, ie_detecta}, {"ie_detecta", 2, ie_detecta},
};

}  // namespace

extern "C" {

// The entry point SQLite looks for in libckie_sqlite.so by its name, and the generic one.
__attribute__((visibility("default"))) int sqlite3_ckiesqlite_init(sqlite3* db, char**,
                                                                    const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  for (const Funcao& f : funcoes) {
    const int rc = sqlite3_create_function(db, f.nome, f.argumentos,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, f.f,
                                           nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

__attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** erro,
                                                                   const sqlite3_api_routines* api) {
  return sqlite3_ckiesqlite_init(db, erro, api);
}

}  // extern "C"
