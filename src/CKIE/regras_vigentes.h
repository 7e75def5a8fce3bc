// The rules in force today, where states changed their numbers after the
// classic rules were written: each state a short list of forms, the classic
// ones reused where nothing changed. docs/rules-in-force.md lists each
// change and its public source.
#pragma once

#include "regras_dois_digitos.h"
#include "regras_faixas_e_formas.h"
#include "regras_nove_digitos.h"

namespace ckie::formas::vigentes {

// clang-format off
// AC: prefix 01. DF: prefix 07 or 08 (07 ran out). Both keep the classic rule.
inline constexpr Forma AC = com_condicao(formas::AC, {1, 2, "01"});
inline constexpr Forma DF = com_condicao(formas::AC, {1, 2, "07 08"});  // AC and DF share one rule

// AP: prefix 03. MA: prefix 12. MS: 28, as classic (a prefix the tax office
// opens is one more value here). PA: 15 or 75 to 79.
inline constexpr Forma AP = com_condicao(formas::AP, {1, 2, "03"});
inline constexpr Forma MA = com_condicao(formas::MA, {1, 2, "12"});
inline constexpr Forma MS = com_condicao(formas::MS, {1, 2, "28"});
inline constexpr Forma PA = com_condicao(formas::PA, {1, 2, "15 75-79"});

// GO: prefix 20 to 29 opened beside 10, 11 and 15.
inline constexpr Forma GO = com_condicao(formas::GO, {1, 2, "10 11 15 20-29"});

// RS: municipality codes past 467 and the prefixes 800 and 900; 000 still refused.
inline constexpr Forma RS = com_condicao(formas::RS, {1, 3, "001-999"});

// CE: exactly nine digits; a shorter number is no longer filled with zeros.
inline constexpr Forma CE = com_comprimento(formas::CE, exatamente(9));

// MT: nine digits (issued since 2023, read as eleven with two zeros in
// front, as the state reads them) or eleven, no other length.
inline constexpr Forma MT_9 = com_desenho(com_nome(com_comprimento(formas::MT, {9, 9, 11}), "forma de 9 dígitos"), "********-*");
inline constexpr Forma MT_11 = com_nome(com_comprimento(formas::MT, exatamente(11)), "forma de 11 dígitos");

// RO: the fourteen-digit form only (the nine-digit numbers were converted
// into it), all fourteen digits written.
inline constexpr Forma RO{
    .nome = "RO", .comprimento = exatamente(14),
    .verificadores = formas::RO_14.verificadores, .desenho = "*************-*"};

// PE: seven digits and two check digits, beside the fourteen-digit form.
inline constexpr Forma PE_9{
    .nome = "forma de 9 dígitos", .comprimento = exatamente(9),
    .verificadores = {{
        {.digito = 8, .soma = {1, {8, 7, 6, 5, 4, 3, 2}},    .mapa = Mapa::A},
        {.digito = 9, .soma = {1, {9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::A}}},
    .desenho = "*******-**"};
inline constexpr Forma PE_14 = com_nome(formas::PE, "forma de 14 dígitos");

// BA: seven digits and two check digits, the modulus chosen by digit 2; digit 9
// is tested before digit 8, whose sum takes in twice digit 9.
inline constexpr Forma BA_9{
    .nome = "forma de 9 dígitos", .comprimento = exatamente(9),
    .troca = {2, "6 7 9"},
    .verificadores = {{
        {.digito = 9, .soma = {1, {8, 7, 6, 5, 4, 3, 2}},       .modulo = 10, .mapa = Mapa::Dez},
        {.digito = 8, .soma = {1, {9, 8, 7, 6, 5, 4, 3, 0, 2}}, .modulo = 10, .mapa = Mapa::Dez}}},
    .desenho = "*******-**"};
inline constexpr Forma BA_8 = com_nome(formas::BA, "forma de 8 dígitos");

// TO: the middle pair dropped: the nine-digit frame, beside the classic form.
inline constexpr Forma TO_9 = com_desenho(nove_digitos("forma de 9 dígitos", {exatamente(9), nullptr, 1, Mapa::A}), "*********");
inline constexpr Forma TO_11 = com_nome(formas::TO, "forma de 11 dígitos");

// RN: prefix 20; the nine-digit rule, or ten digits with weights 10 to 2.
inline constexpr Forma RN_9 = com_nome(com_condicao(formas::RN, {1, 2, "20"}), "forma de 9 dígitos");
inline constexpr Forma RN_10{
    .nome = "forma de 10 dígitos", .comprimento = exatamente(10),
    .condicao = {1, 2, "20"},
    .verificadores = {{{.digito = 10, .soma = {1, {10, 9, 8, 7, 6, 5, 4, 3, 2}}, .mapa = Mapa::C, .fator = 10}}},
    .desenho = "**.*.***.***-*"};

// SP: exactly twelve digits, or a rural producer's P and twelve digits, the
// first 0, checked at digit 9 (the last three are not checked).
inline constexpr Forma SP_12 = com_nome(com_comprimento(formas::SP, exatamente(12)), "forma de 12 dígitos");
inline constexpr Forma SP_P{
    .nome = "forma de produtor rural", .comprimento = exatamente(12),
    .condicao = {1, 1, "0"},
    .verificadores = {{{.digito = 9, .soma = {1, {1, 3, 4, 5, 6, 7, 8, 10}}, .mapa = Mapa::C}}},
    .letra = 'P', .desenho = "P-********.*/***"};
// clang-format on

}  // namespace ckie::formas::vigentes
