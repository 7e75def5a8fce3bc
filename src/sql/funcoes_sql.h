// What the two SQL faces (the PostgreSQL extension and the SQLite one) share:
// the reading of a rule set's name, each function's call into the engine,
// answering instead of throwing (a database calls them from C frames that no
// exception may cross), and the texts of their errors, in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "CKIE.h"
#include "forma.h"  // Citar

namespace ckie::sql {

// A rule set by its name, as the engine reads it.
inline bool Regras_De(std::string_view nome, Regras& regras) noexcept { return Ler_Regras(nome, regras); }

// A text of at most `N` bytes, built piece by piece.
template <std::size_t N>
struct Texto {
  char b[N];
  std::size_t n = 0;
  Texto& operator<<(std::string_view s) {
    const std::size_t k = s.size() < N - n ? s.size() : N - n;
    std::memcpy(b + n, s.data(), k);
    n += k;
    return *this;
  }
  std::string_view vista() const { return {b, n}; }
};

// What was typed, quoted in an error: at most 40 characters, "…" after.
struct Citacao {
  char b[168];
  std::size_t n;
  explicit Citacao(std::string_view s) : n(Citar(s, 40, b, sizeof b)) {}
  std::string_view vista() const { return {b, n}; }
};

// The error on a rule set that is none of the two, and the hint that names them.
inline Texto<256> Regras_Desconhecidas(std::string_view nome) {
  Texto<256> t;
  t << "regras desconhecidas: \"" << Citacao(nome).vista() << "\"";
  return t;
}
inline constexpr std::string_view Regras_Aceitas = "vigentes ou classicas";

// Below, a negative answer means no memory for the copy of a number of more
// than 64 characters, the engine's only allocation.

// The verdict as a number (`Veredito`), or -1.
inline int Veredito_De(std::string_view uf, std::string_view ie, Regras regras) noexcept {
  try {
    return static_cast<int>(Validar(ie, uf, regras));
  } catch (...) {
    return -1;
  }
}

// The verdict and, into `saida`, why: what validar-ie --explica gives (empty
// for a valid number and for the exempt word). False without memory.
inline bool Julgar(std::string_view uf, std::string_view ie, Regras regras, Analise& a, Texto<256>& saida) noexcept {
  try {
    a = Analisar(ie, uf, regras);
    saida.n = a.veredito == Veredito::valida ? 0 : Explicar(a, saida.b, sizeof saida.b);
    return true;
  } catch (...) {
    return false;
  }
}

// What ie_confere raises for a number neither valid nor exempt: the state,
// the number and the reason ("IE \"790.443.516.293\" de SP recusada: dígito
// verificador 12: esperado 2, encontrado 3"; an unknown state is named by the
// reason).
inline Texto<512> Recusa(std::string_view ie, const Analise& a, std::string_view motivo) {
  Texto<512> t;
  t << "IE \"" << Citacao(ie).vista() << "\" ";
  if (a.estado >= 0) t << "de " << Estados[static_cast<std::size_t>(a.estado)] << " ";
  t << "recusada: " << motivo;
  return t;
}

// The digits of `ie` in a layout of `uf`, into `saida`: its length, 0 when
// the state is unknown or the digits fill none of its layouts.
inline std::ptrdiff_t Formata(std::string_view uf, std::string_view ie, Regras regras, char (&saida)[24]) noexcept {
  try {
    return static_cast<std::ptrdiff_t>(Formatar(ie, uf, saida, regras));
  } catch (...) {
    return -1;
  }
}

// The states whose rules accept `ie`, bit i for Estados[i].
inline std::int64_t Detecta(std::string_view ie, Regras regras) noexcept {
  try {
    return Detectar(ie, regras);
  } catch (...) {
    return -1;
  }
}

// The masks of every form of `uf` in `regras`, separated by a space, as
// validar-ie --mascara lists them one a line; empty for an unknown state.
inline Texto<48> Mascaras(std::string_view uf, Regras regras) noexcept {
  Texto<48> t;
  for (const Formato& f : Formatos_De(uf, regras)) (t.n ? t << " " : t) << f.mascara;
  return t;
}

}  // namespace ckie::sql
