// Twelve states whose numbers have nine digits and one check digit: the sum of
// digits 1 to 8 with weights 9 to 2, a remainder by 11 and its mapping,
// compared with digit 9. Each state is its row; only AL, MS and PA add a
// prefix, AL, AM and RN a formula of their own, and CE shorter numbers.
#pragma once

#include "forma.h"

namespace ckie::formas {

struct Linha {
  Comprimento comprimento;
  const char* prefixo;  // digits 1 and 2, or none
  std::uint8_t fator;   // r = (fator * S) mod 11
  Mapa mapa;
};

constexpr Forma nove_digitos(std::string_view nome, Linha l) {
  return {
      .nome = nome,
      .comprimento = l.comprimento,
      .condicao = l.prefixo ? Condicao{1, 2, l.prefixo} : Condicao{},
      .verificadores = {{{.digito = 9,
                          .soma = {1, {9, 8, 7, 6, 5, 4, 3, 2}},
                          .modulo = 11,
                          .mapa = l.mapa,
                          .fator = l.fator}}},
  };
}

// clang-format off
//                                               length accepted     prefix  r = (fator × S) mod 11, mapping
inline constexpr Forma AL = nove_digitos("AL", {exatamente(9),      "24",     10, Mapa::C});
inline constexpr Forma AM = nove_digitos("AM", {exatamente(9),      nullptr,   1, Mapa::AM});
inline constexpr Forma CE = nove_digitos("CE", {{0, 9, /*zeros*/9}, nullptr,   1, Mapa::A});
inline constexpr Forma ES = nove_digitos("ES", {exatamente(9),      nullptr,   1, Mapa::A});
inline constexpr Forma MA = nove_digitos("MA", {exatamente(9),      nullptr,   1, Mapa::A});
inline constexpr Forma MS = nove_digitos("MS", {exatamente(9),      "28",      1, Mapa::A});
inline constexpr Forma PA = nove_digitos("PA", {exatamente(9),      "15",      1, Mapa::A});
inline constexpr Forma PB = nove_digitos("PB", {exatamente(9),      nullptr,   1, Mapa::A});
inline constexpr Forma PI = nove_digitos("PI", {exatamente(9),      nullptr,   1, Mapa::A});
inline constexpr Forma RN = nove_digitos("RN", {exatamente(9),      nullptr,  10, Mapa::C});
inline constexpr Forma SC = nove_digitos("SC", {exatamente(9),      nullptr,   1, Mapa::A});
inline constexpr Forma SE = nove_digitos("SE", {exatamente(9),      nullptr,   1, Mapa::A});
// clang-format on

}  // namespace ckie::formas
