// The batch's options from the fuzzer's first bytes, the same for both of
// the batch's fuzzers:
//   byte 0: bit 0 --explica; bits 1-2 the separator (found, tab, ';', ',');
//           bits 3-4 the columns (two fields, by position, by name, one by name)
//           bits 5-7 the encoding (found, UTF-8, Windows-1252, UTF-16 LE or BE; found again)
//   byte 2: positions or which names; bit 7 --completar-zeros
#pragma once

#include <cstdint>

#include "lote.h"

inline ckie::lote::Opcoes Opcoes_Do_Fuzzer(const std::uint8_t* dados) {
  ckie::lote::Opcoes opcoes;
  opcoes.explica = dados[0] & 1;
  opcoes.separador = "\0\t;,"[dados[0] >> 1 & 3];
  using ckie::lote::Codificacao;
  constexpr Codificacao codificacoes[] = {Codificacao::automatica, Codificacao::utf8,    Codificacao::cp1252,
                                          Codificacao::utf16le,    Codificacao::utf16be, Codificacao::automatica,
                                          Codificacao::automatica, Codificacao::automatica};
  opcoes.codificacao = codificacoes[dados[0] >> 5];
  opcoes.completar_zeros = dados[2] >> 7;
  constexpr const char* nomes[] = {"UF", "ie", "Inscrição Estadual", "estado", "x"};
  switch (dados[0] >> 3 & 3) {
    case 1: opcoes.uf.posicao = 1 + (dados[2] & 7), opcoes.ie.posicao = 1 + (dados[2] >> 3 & 7); break;
    case 2: opcoes.uf.nome = nomes[dados[2] % 5], opcoes.ie.nome = nomes[dados[2] / 5 % 5]; break;
    case 3: opcoes.ie.nome = nomes[dados[2] % 5]; break;
    default: break;
  }
  return opcoes;
}
