// Six states whose numbers end in two check digits. The digit tested second
// takes in the one tested first; AC and DF share one rule.
#pragma once

#include "forma.h"

namespace ckie::formas {

// clang-format off
inline constexpr Forma AC{
    .nome = "AC", .comprimento = exatamente(13),
    .verificadores = {{
        {.digito = 12, .soma = {1, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}},    .mapa = Mapa::A},
        {.digito = 13, .soma = {1, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

// Digit 1 chooses the modulus: 6, 7 or 9 give 11; the others give 10. Digit 8 is
// tested before digit 7, whose sum takes in twice digit 8.
inline constexpr Forma BA{
    .nome = "BA", .comprimento = exatamente(8),
    .troca = {1, "6 7 9"},
    .verificadores = {{
        {.digito = 8, .soma = {1, {7, 6, 5, 4, 3, 2}},       .modulo = 10, .mapa = Mapa::Dez},
        {.digito = 7, .soma = {1, {8, 7, 6, 5, 4, 3, 0, 2}}, .modulo = 10, .mapa = Mapa::Dez}}}};

// Digit 12 by modulus 10 over the text with a "0" after digit 3 and weights
// 1, 2, 1, 2 ...: on the digits themselves, digits 3 and 4 both take weight 1.
inline constexpr Forma MG{
    .nome = "MG", .comprimento = exatamente(13),
    .verificadores = {{
        {.digito = 12, .soma = {1, {1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2}},
         .modulo = 10, .mapa = Mapa::Dez, .algarismos = true},
        {.digito = 13, .soma = {1, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

inline constexpr Forma PR{
    .nome = "PR", .comprimento = exatamente(10),
    .verificadores = {{
        {.digito = 9,  .soma = {1, {3, 2, 7, 6, 5, 4, 3, 2}},    .mapa = Mapa::A},
        {.digito = 10, .soma = {1, {4, 3, 2, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

// Twelve or more digits, judged by the first twelve.
inline constexpr Forma SP{
    .nome = "SP", .comprimento = {.min = 12},
    .verificadores = {{
        {.digito = 9,  .soma = {1, {1, 3, 4, 5, 6, 7, 8, 10}},             .mapa = Mapa::C},
        {.digito = 12, .soma = {1, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}},    .mapa = Mapa::C}}}};
// clang-format on

}  // namespace ckie::formas
