// A mixed workload for the benchmarks: valid numbers of all 27 states, near
// misses (one digit changed), random digits, half of them typed with the
// separators of the state's layout.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CKIE.h"

namespace ckie::bench {

struct Amostra {
  std::string uf, numero;
};

inline std::string com_separadores(std::string_view desenho, std::string_view digitos) {
  std::string s;
  std::size_t k = 0;
  for (char c : desenho) s += c == '*' ? (k < digitos.size() ? digitos[k++] : '0') : c;
  return s;
}

inline std::vector<Amostra> amostras(std::size_t quantas, std::uint32_t semente) {
  std::mt19937 aleatorio(semente);
  auto digitos = [&](std::size_t n) {
    std::string s(n, '0');
    for (char& c : s) c = static_cast<char>('0' + aleatorio() % 10);
    return s;
  };
  // Valid numbers of each state in its layout by the classic rules (the
  // workload the figures have always been measured on), found by trying
  // every pair of last digits; SP's first check digit (digit 9) is left to
  // chance.
  std::vector<std::vector<std::string>> validos(Estados.size());
  for (std::size_t e = 0; e < Estados.size(); ++e) {
    const std::size_t n = Layout_De(Estados[e])->zeros.size();
    while (validos[e].size() < 64) {
      std::string s = digitos(n);
      for (int v = 0; v < 100; ++v) {
        s[n - 2] = static_cast<char>('0' + v / 10);
        s[n - 1] = static_cast<char>('0' + v % 10);
        if (Validar_Estado(s, Estados[e], Regras::classicas)) {
          validos[e].push_back(s);
          break;
        }
      }
    }
  }
  std::vector<Amostra> r;
  r.reserve(quantas);
  for (std::size_t i = 0; i < quantas; ++i) {
    const std::size_t e = aleatorio() % Estados.size();
    std::string s = validos[e][aleatorio() % validos[e].size()];
    switch (aleatorio() % 3) {
      case 0: break;                                                         // valid
      case 1: s[aleatorio() % s.size()] = static_cast<char>('0' + aleatorio() % 10); break;  // near miss
      case 2: s = digitos(s.size()); break;                                  // random
    }
    if (aleatorio() % 2) s = com_separadores(Layout_De(Estados[e])->desenho, s);
    r.push_back({std::string(Estados[e]), std::move(s)});
  }
  return r;
}

}  // namespace ckie::bench
