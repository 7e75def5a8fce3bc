// What the engine reads states and numbers by, as data: the states' names
// and IBGE numbers, the accents it drops, the separators a number may hold
// in the rules in force. Read by leitura.cpp and written into the npm
// package's table (js/regras_js.cpp), so that both read alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace ckie::leitura {

// The states by name, letters only, accents dropped, in the order of Estados.
inline constexpr std::string_view nomes_estados[27] = {
    "acre", "alagoas", "amapa", "amazonas", "bahia", "ceara", "distritofederal", "espiritosanto", "goias",
    "maranhao", "matogrosso", "matogrossodosul", "minasgerais", "para", "paraiba", "parana", "pernambuco", "piaui",
    "riodejaneiro", "riograndedonorte", "riograndedosul", "rondonia", "roraima", "santacatarina", "saopaulo",
    "sergipe", "tocantins"};
// The IBGE numbers of the states, in the same order.
inline constexpr std::uint8_t ibge[27] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15,
                                          25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17};
// U+00C0 to U+00FF without their accents; '.' where nothing is kept.
inline constexpr std::string_view sem_acento = "aaaaaaaceeeeiiiidnooooo.ouuuuy..aaaaaaaceeeeiiiidnooooo.ouuuuy.y";
// Beside the digits, what a number may hold in the rules in force (and a
// state's letter before the digits).
inline constexpr std::string_view separadores = ".-/ \t";

}  // namespace ckie::leitura
