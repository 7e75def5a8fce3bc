// What the module's C files (ckie_js.cpp, campo.cpp, tabela.cpp) share: how
// they export, and how they hand answers and options back and forth.
#pragma once

#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "lote.h"

#define EXPORTAR extern "C" EMSCRIPTEN_KEEPALIVE

namespace cj {

// The rules as JavaScript passes them: 1 those in force, 0 the classic ones.
inline ckie::Regras regras(int r) { return r ? ckie::Regras::vigentes : ckie::Regras::classicas; }

// Writes `s` where answers are read (`cj_texto`, 512 bytes); gives its length.
std::size_t responder(std::string_view s);

// The batch's options of --explica, --regras and of --uf and --ie, their
// texts one after the other at `colunas` ("" not given); a usage error in
// `erro`.
ckie::lote::Opcoes Opcoes_De(int explica, int r, const char* colunas, std::size_t n_uf, std::size_t n_ie,
                             std::string& erro);

// Count `i` of `c`, as JavaScript reads them: 0 valida, 1 invalida, 2 erro,
// 3 isento, 4 vazia, 5 em branco.
double Conta(const ckie::lote::Contagem& c, int i);

}  // namespace cj
