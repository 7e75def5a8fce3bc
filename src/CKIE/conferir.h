// The frame every rule runs in: the letter a form begins with (if any),
// length, all digits, fixed digits, then the check digits one after the
// other; the first test that fails answers.
// (Every test is computed, then read in that order.)
//
// Written once, and compiled once per rule: `compilar<F>()` (vetor.h) inlines
// the frame with the constant form F, so that each rule's code holds only the
// tests, weights and moduli of its own row.
#pragma once

#include <cstring>

#include "forma.h"

namespace ckie::quadro {

inline int digito(const char* d, unsigned posicao) { return Valor_Digito(d[posicao - 1]); }

inline std::uint32_t valor(const char* d, unsigned de, unsigned ate) {
  std::uint32_t v = 0;
  for (unsigned k = de; k <= ate; ++k) v = v * 10 + static_cast<std::uint32_t>(digito(d, k));
  return v;
}

// The sum over the first 16 positions, in 16-bit lanes (a product is at
// most 99, a sum at most 1584).
[[gnu::always_inline]] inline unsigned soma(const Soma& s, const char* d, bool algarismos) {
  std::uint16_t p[posicoes];
  for (std::size_t k = 0; k < posicoes; ++k)
    p[k] = static_cast<std::uint16_t>(s.peso[k] * (static_cast<unsigned char>(d[k]) - unsigned{'0'}));
  if (algarismos)  // a product of 10 or more counts less 9
    for (std::size_t k = 0; k < posicoes; ++k) p[k] = static_cast<std::uint16_t>(p[k] >= 10 ? p[k] - 9 : p[k]);
  std::uint16_t S = 0;
  for (std::size_t k = 0; k < posicoes; ++k) S = static_cast<std::uint16_t>(S + p[k]);
  return S;
}

// RO_14 on more than fourteen digits: over all digits but the last, the
// weights going on in their cycle (after 2 comes 9 again). 64 bits hold 81
// per digit for any string that fits in memory.
std::uint64_t soma_ciclica(const Soma& s, std::string_view d);

// Constant divisors: a multiplication each, not a division.
inline std::uint64_t resto(std::uint64_t S, unsigned modulo) {
  return modulo == 11 ? S % 11 : modulo == 10 ? S % 10 : S % 9;
}

// Each mapping as a table from the remainder r (0 to 10) to the digit; a
// load, where comparisons would be branches that a mixed batch mispredicts.
inline constexpr auto tabelas = [] {
  std::array<std::array<std::int8_t, 11>, 5> t{};
  for (int x = 0; x <= 10; ++x) {
    t[static_cast<int>(Mapa::A)][x] = static_cast<std::int8_t>(x < 2 ? 0 : 11 - x);
    t[static_cast<int>(Mapa::B)][x] = static_cast<std::int8_t>(x < 2 ? 1 - x : 11 - x);
    t[static_cast<int>(Mapa::C)][x] = static_cast<std::int8_t>(x == 10 ? 0 : x);
    t[static_cast<int>(Mapa::Dez)][x] = static_cast<std::int8_t>(x == 0 ? 0 : 10 - x);
    t[static_cast<int>(Mapa::Resto)][x] = static_cast<std::int8_t>(x);
  }
  return t;
}();

// AP and GO give r = 0 and r = 1 digits of their own (r0, r1) under mapping A.
inline int mapear(Mapa mapa, std::uint64_t r, int r0, int r1) {
  const int e = tabelas[static_cast<int>(mapa)][r];
  return mapa == Mapa::A ? (r == 0 ? r0 : r == 1 ? r1 : e) : e;
}

// What the check digit `v` should be.
[[gnu::always_inline]] inline int esperado(const Forma& forma, const Verificador& v, const char* d,
                                           std::string_view inteira) {
  std::uint64_t S = forma.qualquer_texto && inteira.size() > v.digito ? soma_ciclica(v.soma, inteira)
                                                                      : soma(v.soma, d, v.algarismos);
  int r0 = 0, r1 = 0;
  if (!v.faixas.empty()) {
    const std::uint32_t N = valor(d, 1, v.digito - 1u);
    bool achou = false;
    for (const Faixa& f : v.faixas) {
      const bool dentro = !achou && N >= f.de && N <= f.ate;
      S += dentro ? f.soma : 0;
      r0 = dentro ? f.r0 : r0;
      r1 = dentro ? f.r1 : r1;
      achou |= dentro;
    }
  }

  if (v.mapa == Mapa::AM) return S < 11 ? 11 - static_cast<int>(S) : mapear(Mapa::A, S % 11, 0, 0);
  const int proprio = mapear(v.mapa, resto(v.fator * S, v.modulo), r0, r1);
  if (forma.troca.posicao == 0) return proprio;
  const bool onze = forma.troca.onze.contem(static_cast<unsigned>(digito(d, forma.troca.posicao)));
  return onze ? mapear(Mapa::A, S % 11, r0, r1) : proprio;
}

inline bool comprimento_aceito(const Comprimento& c, std::size_t n) {
  return n >= c.min && (c.max == sem_limite || n <= c.max);
}

// Every test of a form on a digit string, each computed whatever the others
// gave (the padded buffer makes every read safe).
struct Avaliacao {
  std::size_t n;
  bool letra, comprimento, condicao, excecao;
  std::uint32_t valor;  // of the condition's digits
  std::array<int, 2> esperado{}, encontrado{};
};

[[gnu::always_inline]] inline Avaliacao avaliar(const Forma& forma, const Cadeia& c) {
  const Comprimento& comprimento = forma.comprimento;
  Avaliacao a{};
  a.n = c.size();
  a.letra = forma.letra == c.letra;
  a.comprimento = comprimento_aceito(comprimento, a.n);

  const char* d = c.d;
  alignas(16) char cheio[sizeof c.d];
  if (a.n < comprimento.zeros_ate) {
    std::memset(cheio, '0', sizeof cheio);
    std::memcpy(cheio + (comprimento.zeros_ate - a.n), c.d, posicoes);
    d = cheio;
  }

  const Condicao& t = forma.condicao;
  a.valor = t.de != 0 ? valor(d, t.de, t.ate) : 0;
  a.condicao = t.de == 0 || t.valores.contem(a.valor);

  const Verificador& primeiro = forma.verificadores[0];
  const Excecao* e = forma.excecao;
  a.excecao = e && valor(d, 1, primeiro.digito - 1u) == e->valor &&
              e->aceitos.find(d[primeiro.digito - 1u]) != std::string_view::npos;

#pragma GCC unroll 2
  for (std::size_t i = 0; i < forma.verificadores.size(); ++i) {
    const Verificador& v = forma.verificadores[i];
    if (v.digito == 0) break;
    a.esperado[i] = esperado(forma, v, d, c.inteira);
    a.encontrado[i] = digito(d, v.digito);
  }
  return a;
}

// All tests passed.
[[gnu::always_inline]] inline bool aceita(const Avaliacao& a) {
  return a.letra && a.comprimento && a.condicao &&
         (a.excecao || (a.esperado[0] == a.encontrado[0] && a.esperado[1] == a.encontrado[1]));
}

inline Motivo motivo(const Forma& forma, std::size_t n, Teste teste = Teste::nenhum) {
  Motivo m;
  m.teste = teste;
  m.forma = forma.nome;
  m.min = forma.comprimento.min;
  m.max = forma.comprimento.max;
  m.recebidos = n;
  return m;
}

// The first test that failed, in the rule's order.
inline Motivo motivo(const Forma& forma, const Avaliacao& a) {
  if (!a.letra) {
    Motivo m = motivo(forma, a.n, forma.letra ? Teste::letra : Teste::digitos);
    m.permitidos = std::string_view(&forma.letra, forma.letra ? 1 : 0);
    return m;
  }
  if (!a.comprimento) return motivo(forma, a.n, Teste::comprimento);
  if (!a.condicao) {
    Motivo m = motivo(forma, a.n, Teste::condicao);
    m.de = forma.condicao.de;
    m.ate = forma.condicao.ate;
    m.encontrado = static_cast<std::int16_t>(a.valor);
    m.permitidos = forma.condicao.valores.texto();
    return m;
  }
  if (a.excecao) return motivo(forma, a.n);
  for (std::size_t i = 0; i < forma.verificadores.size(); ++i) {
    if (forma.verificadores[i].digito == 0) break;
    if (a.esperado[i] != a.encontrado[i]) {
      Motivo m = motivo(forma, a.n, Teste::verificador);
      m.de = m.ate = forma.verificadores[i].digito;
      m.esperado = static_cast<std::int16_t>(a.esperado[i]);
      m.encontrado = static_cast<std::int16_t>(a.encontrado[i]);
      return m;
    }
  }
  return motivo(forma, a.n);
}

}  // namespace ckie::quadro
