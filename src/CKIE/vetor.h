// The frame in vectors: the same rows run as straight-line arithmetic over
// the first 16 digits at once, with few branches that depend on the number.
//
// Each form is laid out once, at compile time, as lanes of constants: its
// weights in 16 lanes, the remainder by multiplication, the mapping as a
// small table. A check then keeps the digits of up to 32 characters by
// shuffles, sums every check digit's products in one multiply-add, and reads
// its verdict from comparisons; the number's state picks only the constants.
//
// Chosen at run time (SSSE3 and POPCNT); elsewhere, and for what the vectors
// do not cover (over 32 characters, over 14 digits), the plain road: the
// frame of conferir.h, byte by byte, which is also the reference the
// differential test holds the vectors to.
#pragma once

#include <cstddef>
#include <string_view>

#include "conferir.h"

namespace ckie {

// One way from the sum S to the check digit: r = (fator * S) mod modulo by
// multiplication, then its digit from `mapa`.
struct Ramo {
  std::uint32_t magico = 0;  // floor(2^32 / modulo) + 1: exact for any S here
  std::uint8_t modulo = 11, fator = 1;
  std::uint8_t pequeno = 0;  // 1 for AM: S below 11 reads mapa[11 + S]
  std::uint8_t r01 = 0;      // 1 for mapping A: r = 0 and 1 take the digits of the range N lies in
  std::array<std::int8_t, 22> mapa{};
};

// AP and GO: where N (digits 1 to 8) - de <= largura, `soma` joins S and
// r = 0 and 1 give r0 and r1. The empty range holds no N of 8 digits.
struct Intervalo {
  std::uint32_t de = 0xFFFFFFFF, largura = 0;
  std::uint8_t soma = 0, r0 = 0, r1 = 0;
};

// A form in lanes: what every number reads first, then what only the rarer
// rows need (`raro`: ranges, BA's change of modulus, MG's products; and
// GO's single number).
struct alignas(16) Linha_Vetorial {
  // Of each check digit; in the commoner rows times `fator`, so that r is S mod modulo.
  std::array<std::array<std::int8_t, posicoes>, 2> peso{};
  std::array<std::int8_t, posicoes> peso_condicao{};  // 100, 10, 1 over the fixed digits
  // For n digits: the zeros put in front (bits 0 to 4), n accepted (bit 6),
  // n accepted after the letter (bit 7).
  std::array<std::uint8_t, posicoes> por_n{};
  // Both check digits in 16-bit lanes: floor(2^16 / modulo) + 1 and modulo,
  // exact for the sums of these rows (below 16384).
  std::array<std::uint16_t, 8> magico{}, modulo{};
  // AM: S below 11 gives 11 - S, which is mapping A from S = 2 on and no
  // digit below: S must exceed this (-1: any S).
  std::array<std::int16_t, 8> minimo = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<std::uint8_t, posicoes> encontrados{};  // lanes of the check digits, at bytes 0 and 2
  const Conjunto* condicao = nullptr;
  std::array<std::uint8_t, 2> posicao{};  // of each check digit, from 0
  bool raro = false;
  bool vetorial = false;  // the row fits these lanes; otherwise the plain road runs it
  std::array<std::array<Ramo, 2>, 2> ramos{};  // [way][check digit]: its own; the one BA's digit chooses

  // MG: a product of 10 or more counts less 9, that is where the digit
  // exceeds this lane's threshold (127: never).
  std::array<std::array<std::int8_t, posicoes>, 2> limiar = [] {
    std::array<std::array<std::int8_t, posicoes>, 2> t{};
    for (auto& l : t) l.fill(127);
    return t;
  }();
  std::array<std::array<Intervalo, 2>, 2> faixas{};
  const Excecao* excecao = nullptr;  // GO's single number, on the road of the rarer rows
  std::uint16_t troca_onze = 0;       // bit d: the digit at troca_posicao chooses the second way
  std::uint8_t troca_posicao = 0;
};

namespace vetor {

// The most digits the vectors judge; RO_14's sum runs on past its weights
// from 15 digits on.
inline constexpr std::size_t maximo_digitos = 14;
// The most characters the vectors read at once.
inline constexpr std::size_t maximo_texto = 32;

inline constexpr Conjunto so_zero{"0"};

constexpr std::uint8_t divisao_para_cima(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a + b - 1) / b); }

constexpr Ramo ramo(Mapa mapa, unsigned modulo, unsigned fator) {
  Ramo r;
  r.modulo = static_cast<std::uint8_t>(modulo);
  r.fator = static_cast<std::uint8_t>(fator);
  r.magico = static_cast<std::uint32_t>((std::uint64_t{1} << 32) / modulo + 1);
  r.pequeno = mapa == Mapa::AM;
  r.r01 = mapa == Mapa::A;
  const Mapa m = mapa == Mapa::AM ? Mapa::A : mapa;
  for (unsigned x = 0; x <= 10; ++x) r.mapa[x] = quadro::tabelas[static_cast<int>(m)][x];
  for (unsigned S = 0; S < 11; ++S) r.mapa[11 + S] = static_cast<std::int8_t>(11 - S);
  return r;
}

// A form laid out in lanes; `vetorial` is false where it goes beyond them.
constexpr Linha_Vetorial vetorizar(const Forma& f) {
  Linha_Vetorial l;
  bool cabe = true;
  const Comprimento& c = f.comprimento;
  cabe &= c.zeros_ate <= maximo_digitos;
  for (unsigned n = 0; n < posicoes; ++n) {
    const bool aceito = n >= c.min && (c.max == sem_limite || n <= c.max);
    l.por_n[n] = static_cast<std::uint8_t>((c.zeros_ate > n ? c.zeros_ate - n : 0) | (aceito ? f.letra ? 0x80 : 0x40 : 0));
  }

  const Condicao& t = f.condicao;
  l.condicao = t.de == 0 ? &so_zero : &t.valores;
  if (t.de != 0) {
    cabe &= t.de <= t.ate && t.ate <= posicoes && t.ate - t.de < 3;
    for (unsigned k = t.de; cabe && k <= t.ate; ++k) {
      unsigned p = 1;
      for (unsigned j = k; j < t.ate; ++j) p *= 10;
      l.peso_condicao[k - 1] = static_cast<std::int8_t>(p);
    }
  }

  const Verificador& primeiro = f.verificadores[0];
  // (Copied, not tested: a constant's address compared with null is no
  // constant expression under UBSan; the road tests it.)
  l.excecao = f.excecao;
  if (f.troca.posicao != 0) {
    cabe &= f.troca.posicao <= posicoes;
    l.raro = true;
    l.troca_posicao = static_cast<std::uint8_t>(f.troca.posicao - 1);
    for (unsigned d = 0; d < 10; ++d)
      if (f.troca.onze.contem(d)) l.troca_onze = static_cast<std::uint16_t>(l.troca_onze | 1u << d);
  }

  // A missing second check digit reads lane 15, always "0", against a sum
  // of nothing, whose remainder 0 maps to 0: it always agrees.
  l.posicao = {0, posicoes - 1};
  l.ramos[0][1] = l.ramos[1][1] = ramo(Mapa::Resto, 11, 1);
  cabe &= primeiro.digito != 0;
  for (std::size_t i = 0; i < f.verificadores.size(); ++i) {
    const Verificador& v = f.verificadores[i];
    if (v.digito == 0) break;
    cabe &= v.digito <= maximo_digitos && (v.modulo == 9 || v.modulo == 10 || v.modulo == 11);
    // RO_14's sum past its weights starts beyond the digits judged here.
    cabe &= !f.qualquer_texto || v.digito >= maximo_digitos;
    l.posicao[i] = static_cast<std::uint8_t>(v.digito - 1);
    for (std::size_t k = 0; k < posicoes; ++k) {
      const unsigned p = v.soma.peso[k];
      cabe &= p <= 127;
      l.peso[i][k] = static_cast<std::int8_t>(p);
      if (v.algarismos && p != 0) l.limiar[i][k] = static_cast<std::int8_t>(divisao_para_cima(10, p) - 1);
    }
    l.raro |= v.algarismos;
    l.ramos[0][i] = ramo(v.mapa, v.mapa == Mapa::AM ? 11 : v.modulo, v.mapa == Mapa::AM ? 1 : v.fator);
    if (v.mapa == Mapa::AM) {  // below k not a digit, from k on as the remainder's mapping
      const Ramo& m = l.ramos[0][i];
      bool igual = true;
      unsigned k = 0;
      for (; k < 11 && m.mapa[11 + k] != m.mapa[k]; ++k) igual &= m.mapa[11 + k] > 9;
      for (unsigned S = k; S < 11; ++S) igual &= m.mapa[11 + S] == m.mapa[S];
      l.minimo[i] = static_cast<std::int16_t>(k) - 1;
      l.raro |= !igual;
    }
    // AM answers before any change of modulus; the change is mapping A of S mod 11.
    l.ramos[1][i] = v.mapa == Mapa::AM ? l.ramos[0][i] : ramo(Mapa::A, 11, 1);
    if (!v.faixas.empty()) {
      l.raro = true;
      cabe &= v.digito == 9 && v.faixas.size() <= l.faixas[i].size();
      for (std::size_t k = 0; k < v.faixas.size() && k < l.faixas[i].size(); ++k) {
        const Faixa& x = v.faixas[k];
        cabe &= x.de <= x.ate && x.ate < 100000000;
        l.faixas[i][k] = {x.de, x.ate - x.de, x.soma, x.r0, x.r1};
      }
    }
  }
  // The commoner rows: fator joins the weights, the remainder and the
  // mapping run in lanes.
  for (std::size_t i = 0; i < 2; ++i) {
    Ramo& m = l.ramos[0][i];
    unsigned soma = 0;
    for (auto& p : l.peso[i]) {
      const unsigned w = l.raro ? p : p * m.fator;
      cabe &= w <= 127;
      p = static_cast<std::int8_t>(w);
      soma += w;
    }
    if (!l.raro) m.fator = 1;
    cabe &= 9 * soma < 16384;
    l.magico[i] = static_cast<std::uint16_t>(65536 / m.modulo + 1);
    l.modulo[i] = m.modulo;
  }
  l.encontrados.fill(0x80);
  l.encontrados[0] = l.posicao[0];
  l.encontrados[2] = l.posicao[1];
  l.vetorial = cabe;
  return l;
}

template <const Forma& F>
inline constexpr Linha_Vetorial linha = vetorizar(F);

// SSSE3 and POPCNT on this machine: the vectors may run.
bool disponivel();

// As Somente_Digitos, for a machine where disponivel().
std::size_t Somente_Digitos(std::string_view s, char* saida);

// As Validar, for a machine where disponivel(); `r` null for an unknown code.
Veredito Validar(std::string_view inscricao, const Regras_Estado* r);
Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras);

}  // namespace vetor

// The plain road, byte by byte through the compiled frame.
namespace simples {
std::size_t Somente_Digitos(std::string_view s, char* saida);
Veredito Validar(std::string_view inscricao, const Regras_Estado* r);
}  // namespace simples

}  // namespace ckie

// The frame compiled for the form F: its plain code, and its lanes.
namespace ckie {
template <const Forma& F>
constexpr Regra compilar() {
  return {&F, [](const Cadeia& c) { return quadro::aceita(quadro::avaliar(F, c)); },
          [](const Cadeia& c) { return quadro::motivo(F, quadro::avaliar(F, c)); }, &vetor::linha<F>};
}
}  // namespace ckie
