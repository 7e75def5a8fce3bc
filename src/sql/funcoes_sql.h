// What the two SQL faces (the PostgreSQL extension and the SQLite one) share:
// the names of the rule sets, the state code in any case for the mask, and
// each function's call into the engine, answering instead of throwing: a
// database calls them from C frames that no exception may cross.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CKIE.h"

namespace ckie::sql {

// validar-ie's --regras: "vigentes" or "classicas", nothing else.
inline bool Regras_De(std::string_view nome, Regras& regras) noexcept {
  if (nome == "vigentes") return regras = Regras::vigentes, true;
  if (nome == "classicas") return regras = Regras::classicas, true;
  return false;
}
inline constexpr const char* Regras_Aceitas = "vigentes ou classicas";

// Below, a negative answer means no memory for the copy of a number of more
// than 64 characters, the engine's only allocation.

// 1 when the rules of `uf` (any case) accept `ie`, 0 when not.
inline int Valida(std::string_view uf, std::string_view ie, Regras regras) noexcept {
  try {
    return Validar(ie, uf, regras) == Veredito::valida ? 1 : 0;
  } catch (...) {
    return -1;
  }
}

// Why the rules refuse `ie`, into `saida`: its length, 0 when they accept it.
inline std::ptrdiff_t Motivo(std::string_view uf, std::string_view ie, Regras regras, char (&saida)[256]) noexcept {
  try {
    const Analise a = Analisar(ie, uf, regras);
    if (a.veredito == Veredito::valida) return 0;
    return static_cast<std::ptrdiff_t>(Explicar(a, saida, sizeof saida));
  } catch (...) {
    return -1;
  }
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

// The entry mask of `uf` in any case, as validar-ie --mascara takes it; the
// empty text for any other text.
inline std::string_view Mascara_De(std::string_view uf) noexcept {
  if (uf.size() != 2) return {};
  char u[2];
  for (std::size_t i = 0; i < 2; ++i) u[i] = uf[i] >= 'a' && uf[i] <= 'z' ? static_cast<char>(uf[i] - 32) : uf[i];
  return Mascara({u, 2});
}

}  // namespace ckie::sql
