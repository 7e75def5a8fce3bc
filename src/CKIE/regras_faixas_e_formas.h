// Nine states whose rules go beyond the nine-digit frame: ranges that change
// the computation (AP, GO) or bound the leading digits (RS), other lengths,
// zeros in front (MT, RO's fourteen-digit form), fixed digits (GO, RR, TO),
// modulus 9 (RR), positions left out of the sum (RO, TO) and two forms (RO).
#pragma once

#include "forma.h"

namespace ckie::formas {

// N is the value of digits 1 to 8. AP: p is added to S, r = 0 gives d.
inline constexpr Faixa faixas_AP[] = {
    //  N from   to       p  d  r = 1
    {3000001, 3017000, 5, 0, 0},
    {3017001, 3019022, 9, 1, 0},
};  // any other N: p = 0, d = 0

// GO: r = 1 gives 1 in this range of N, and 0 elsewhere.
inline constexpr Faixa faixas_GO[] = {{10103105, 10119997, 0, 0, 1}};
inline constexpr Excecao numero_unico_GO{11094402, "01"};

// clang-format off
inline constexpr Forma AP{
    .nome = "AP", .comprimento = exatamente(9),
    .verificadores = {{{.digito = 9, .soma = {1, {9, 8, 7, 6, 5, 4, 3, 2}}, .faixas = faixas_AP}}}};

inline constexpr Forma GO{
    .nome = "GO", .comprimento = exatamente(9),
    .condicao = {1, 2, "10 11 15"},
    .excecao = &numero_unico_GO,
    .verificadores = {{{.digito = 9, .soma = {1, {9, 8, 7, 6, 5, 4, 3, 2}}, .faixas = faixas_GO}}}};

// Judged by digits 1 to 11; later characters take part only in the all-digits test.
inline constexpr Forma MT{
    .nome = "MT", .comprimento = {.min = 9, .zeros_ate = 11},
    .verificadores = {{{.digito = 11, .soma = {1, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

inline constexpr Forma PE{
    .nome = "PE", .comprimento = exatamente(14),
    .verificadores = {{{.digito = 14, .soma = {1, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::B}}}};

inline constexpr Forma RJ{
    .nome = "RJ", .comprimento = exatamente(8),
    .verificadores = {{{.digito = 8, .soma = {1, {2, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

inline constexpr Forma RS{
    .nome = "RS", .comprimento = exatamente(10),
    .condicao = {1, 3, "001-467"},
    .verificadores = {{{.digito = 10, .soma = {1, {2, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};

// Digits 1 to 3 take no part in the check.
inline constexpr Forma RO{
    .nome = "forma de 9 dígitos", .comprimento = exatamente(9),
    .verificadores = {{{.digito = 9, .soma = {4, {6, 5, 4, 3, 2}}, .mapa = Mapa::B}}}};

inline constexpr Forma RO_14{
    .nome = "forma de 14 dígitos", .comprimento = {.zeros_ate = 14},
    .verificadores = {{{.digito = 14, .soma = {1, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::B}}},
    .qualquer_texto = true};

inline constexpr Forma RR{
    .nome = "RR", .comprimento = exatamente(9),
    .condicao = {1, 2, "24"},
    .verificadores = {{{.digito = 9, .soma = {1, {1, 2, 3, 4, 5, 6, 7, 8}}, .modulo = 9, .mapa = Mapa::Resto}}}};

// Digits 3 and 4 take no part in the sum.
inline constexpr Forma TO{
    .nome = "TO", .comprimento = exatamente(11),
    .condicao = {3, 4, "01 02 03 99"},
    .verificadores = {{{.digito = 11, .soma = {1, {9, 8, 0, 0, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}}};
// clang-format on

}  // namespace ckie::formas
