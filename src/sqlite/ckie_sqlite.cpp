// The loadable extension libckie_sqlite: the engine's checks as SQLite
// functions, deterministic and innocuous, so fit for indexes, CHECK
// constraints and generated columns. NULL in any argument gives NULL.
//   ie_valida(uf, ie [, regras])    1 or 0
//   ie_veredito(uf, ie [, regras])  valida, invalida, erro, isento or vazia
//   ie_motivo(uf, ie [, regras])    why not, in Portuguese; '' for ISENTO; NULL when valid
//   ie_confere(uf, ie [, regras])   1 for a valid or exempt number; otherwise an error
//                                   (SQLITE_CONSTRAINT) naming the state, the number and the reason
//   ie_isento(uf, ie)               1 for ISENTO/ISENTA of a known state, else 0
//   ie_formata(uf, ie [, regras])   in the state's layout; NULL when none holds the digits
//   ie_mascara(uf [, regras])       the entry masks of the state's forms, separated by a space;
//                                   NULL for an unknown state
//   ie_mascaras(uf [, regras])      the same as a JSON array: '["0000000-00","00.0.000.0000000-0"]'
//   ie_detecta(ie [, regras])       the states that accept it, a JSON array: '["AC","DF","RO"]'
// regras is 'vigentes' (the default) or 'classicas', in any case, with or
// without the accent. Every message is whole UTF-8, what was typed quoted as
// the engine quotes it.
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>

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

// Arguments 0 to N-1 as texts and argument N, when given, as the rule set.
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
  auto m = ckie::sql::Regras_Desconhecidas(nome);
  m << " (as regras são " << ckie::sql::Regras_Aceitas << ")";
  sqlite3_result_error(ctx, m.b, static_cast<int>(m.n));
  return false;
}

void texto(sqlite3_context* ctx, const char* s, std::ptrdiff_t n) {
  if (n < 0) sqlite3_result_error_nomem(ctx);
  else if (n == 0) sqlite3_result_null(ctx);
  else sqlite3_result_text(ctx, s, static_cast<int>(n), SQLITE_TRANSIENT);
}

// The verdict on arguments 0 and 1 (the rule set in 2); false when the call
// is answered already (NULL, an error).
bool veredito(sqlite3_context* ctx, int argc, sqlite3_value** argv, ckie::Veredito& v) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return false;
  const int n = ckie::sql::Veredito_De(a[0], a[1], regras);
  if (n < 0) return sqlite3_result_error_nomem(ctx), false;
  v = static_cast<ckie::Veredito>(n);
  return true;
}

// The same with why, and the number as given.
bool julgamento(sqlite3_context* ctx, int argc, sqlite3_value** argv, std::string_view& ie, ckie::Analise& analise,
                ckie::sql::Texto<256>& motivo) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return false;
  if (!ckie::sql::Julgar(a[0], a[1], regras, analise, motivo)) return sqlite3_result_error_nomem(ctx), false;
  ie = a[1];
  return true;
}

void ie_valida(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (ckie::Veredito v; veredito(ctx, argc, argv, v)) sqlite3_result_int(ctx, v == ckie::Veredito::valida);
}

void ie_veredito(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (ckie::Veredito v; veredito(ctx, argc, argv, v)) {
    const std::string_view p = ckie::Palavra(v);
    sqlite3_result_text(ctx, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
  }
}

void ie_isento(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (ckie::Veredito v; veredito(ctx, argc, argv, v)) sqlite3_result_int(ctx, v == ckie::Veredito::isento);
}

void ie_motivo(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view ie;
  ckie::Analise a;
  ckie::sql::Texto<256> m;
  if (!julgamento(ctx, argc, argv, ie, a, m)) return;
  if (a.veredito == ckie::Veredito::valida) return sqlite3_result_null(ctx);
  sqlite3_result_text(ctx, m.b, static_cast<int>(m.n), SQLITE_TRANSIENT);
}

// In a CHECK constraint the error, not a bare "CHECK constraint failed",
// tells the clerk why; its code is SQLITE_CONSTRAINT, as the constraint's.
void ie_confere(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view ie;
  ckie::Analise a;
  ckie::sql::Texto<256> m;
  if (!julgamento(ctx, argc, argv, ie, a, m)) return;
  if (a.veredito == ckie::Veredito::valida || a.veredito == ckie::Veredito::isento) return sqlite3_result_int(ctx, 1);
  const auto recusa = ckie::sql::Recusa(ie, a, m.vista());
  sqlite3_result_error(ctx, recusa.b, static_cast<int>(recusa.n));
  sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
}

void ie_formata(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[2];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  char b[24];
  texto(ctx, b, ckie::sql::Formata(a[0], a[1], regras, b));
}

void ie_mascara(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[1];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  const auto m = ckie::sql::Mascaras(a[0], regras);
  texto(ctx, m.b, static_cast<std::ptrdiff_t>(m.n));
}

// Texts that need no escaping (codes, masks) as a JSON array.
template <class Lista>
void json(sqlite3_context* ctx, const Lista& lista) {
  ckie::sql::Texto<8 + 5 * ckie::Estados.size()> t;
  t << "[";
  for (const std::string_view s : lista) (t.n > 1 ? t << "," : t) << "\"" << s << "\"";
  t << "]";
  sqlite3_result_text(ctx, t.b, static_cast<int>(t.n), SQLITE_TRANSIENT);
}

void ie_mascaras(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[1];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  const ckie::Formatos formatos = ckie::Formatos_De(a[0], regras);
  if (formatos.n == 0) return sqlite3_result_null(ctx);
  std::string_view mascaras[std::tuple_size_v<decltype(formatos.lista)>];
  std::size_t n = 0;
  for (const ckie::Formato& f : formatos) mascaras[n++] = f.mascara;
  json(ctx, std::span(mascaras, n));
}

void ie_detecta(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view a[1];
  ckie::Regras regras;
  if (!argumentos(ctx, argc, argv, a, regras)) return;
  const std::int64_t estados = ckie::sql::Detecta(a[0], regras);
  if (estados < 0) return sqlite3_result_error_nomem(ctx);
  std::string_view codigos[ckie::Estados.size()];
  std::size_t n = 0;
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (estados >> i & 1) codigos[n++] = ckie::Estados[i];
  json(ctx, std::span(codigos, n));
}

struct Funcao {
  const char* nome;
  int argumentos;
  void (*f)(sqlite3_context*, int, sqlite3_value**);
};
constexpr Funcao funcoes[] = {
    {"ie_valida", 2, ie_valida},     {"ie_valida", 3, ie_valida},     {"ie_veredito", 2, ie_veredito},
    {"ie_veredito", 3, ie_veredito}, {"ie_motivo", 2, ie_motivo},     {"ie_motivo", 3, ie_motivo},
    {"ie_confere", 2, ie_confere},   {"ie_confere", 3, ie_confere},   {"ie_isento", 2, ie_isento},
    {"ie_formata", 2, ie_formata},   {"ie_formata", 3, ie_formata},   {"ie_mascara", 1, ie_mascara},
    {"ie_mascara", 2, ie_mascara},   {"ie_mascaras", 1, ie_mascaras}, {"ie_mascaras", 2, ie_mascaras},
    {"ie_detecta", 1, ie_detecta},   {"ie_detecta", 2, ie_detecta},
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
