// The frame in vectors: the same rows run as straight-line arithmetic over
// the first 16 digits at once, with few branches that depend on the number.
//
// Each form is laid out once, at compile time, as lanes of constants: its
// weights in 16 lanes, the remainder by multiplication, the mapping as a
// small table. A check keeps the digits of up to 32 characters by compare
// and shuffle, sums both check digits' products in one multiply-add, takes
// both remainders at once, maps them by one shuffle each and reads its
// verdict from one comparison; the number's state picks only the constants.
//
// Chosen at run time (SSSE3 and POPCNT). The rarer rows (AP and GO's ranges,
// BA's modulus chosen by a digit, MG's products counted by their digits,
// SP's letter in the rules in force) run in their compiled frame
// (conferir.h) on the digits the vectors kept, as do texts of under 8
// characters. Without SSSE3, and past 32
// characters or 14 digits, the plain road: the compiled frame on digits
// kept byte by byte, which is also the reference the differential test
// holds the vectors to.
#pragma once

#include <cstddef>
#include <string_view>

#include "conferir.h"

namespace ckie {

// The lanes the sums are taken in. SSSE3 multiplies bytes by 8-bit weights
// into 16-bit lanes and divides there; WebAssembly multiplies 16-bit weights
// into 32-bit sums (i32x4.dot_i16x8_s) and divides in those.
#ifdef __wasm__
using Peso_Vetorial = std::int16_t;
using Soma_Vetorial = std::int32_t;
#else
using Peso_Vetorial = std::int8_t;
using Soma_Vetorial = std::int16_t;
#endif

// A form in lanes: what a number of the commoner rows reads.
struct alignas(16) Linha_Vetorial {
  // Of each check digit, times its factor, so that r is S mod modulo.
  std::array<std::array<Peso_Vetorial, posicoes>, 2> peso{};
  std::array<Peso_Vetorial, posicoes> peso_condicao{};  // 100, 10, 1 over the fixed digits
  // For n digits: the zeros put in front (bits 0 to 4), n accepted (bit 6).
  std::array<std::uint8_t, posicoes> por_n{};
  // Both check digits in lanes 0 and 1: floor(2^16 / modulo) + 1 and modulo,
  // exact for the sums of these rows (below 16384).
  static constexpr std::size_t lanes = 16 / sizeof(Soma_Vetorial);
  std::array<Soma_Vetorial, lanes> magico{}, modulo{};
  // AM: S below 11 gives 11 - S, which is mapping A from S = 2 on and no
  // digit below: S must exceed this (-1: any S).
  std::array<Soma_Vetorial, lanes> minimo = [] {
    std::array<Soma_Vetorial, lanes> m{};
    m.fill(-1);
    return m;
  }();
  // Lanes of the check digits, at the first bytes of lanes 0 and 1.
  std::array<std::uint8_t, posicoes> encontrados{};
  std::array<std::array<std::int8_t, posicoes>, 2> mapa{};  // r (0 to 10) -> digit, of each
  const Conjunto* condicao = nullptr;
  // GO's single number, left to the compiled frame. (Copied, not tested
  // here: a constant's address compared with null is no constant expression
  // under UBSan; the road tests it.)
  const Excecao* excecao = nullptr;
  // The form fits these lanes: no letter, no ranges (AP, GO), no modulus
  // chosen by a digit (BA), no products counted by their digits (MG).
  bool vetorial = false;
};

namespace vetor {

// The most digits the lanes judge; RO_14's sum runs on past its weights
// from 15 digits on.
inline constexpr std::size_t maximo_digitos = 14;
// The most characters the vectors read at once.
inline constexpr std::size_t maximo_texto = 32;

inline constexpr Conjunto so_zero{"0"};

// A form laid out in lanes; `vetorial` is false where it goes beyond them.
constexpr Linha_Vetorial vetorizar(const Forma& f) {
  Linha_Vetorial l;
  bool cabe = !f.letra && f.troca.posicao == 0;
  const Comprimento& c = f.comprimento;
  cabe &= c.zeros_ate <= maximo_digitos;
  for (unsigned n = 0; n < posicoes; ++n) {
    const bool aceito = n >= c.min && (c.max == sem_limite || n <= c.max);
    l.por_n[n] = static_cast<std::uint8_t>((c.zeros_ate > n ? c.zeros_ate - n : 0) | (aceito ? 0x40 : 0));
  }

  const Condicao& t = f.condicao;
  l.condicao = t.de == 0 ? &so_zero : &t.valores;
  if (t.de != 0) {
    cabe &= t.de <= t.ate && t.ate <= posicoes && t.ate - t.de < 3;
    for (unsigned k = t.de; cabe && k <= t.ate; ++k) {
      unsigned p = 1;
      for (unsigned j = k; j < t.ate; ++j) p *= 10;
      l.peso_condicao[k - 1] = static_cast<Peso_Vetorial>(p);
    }
  }
  l.excecao = f.excecao;

  // A missing second check digit reads lane 15, always "0", against a sum
  // of nothing, whose remainder 0 maps to 0: it always agrees.
  std::array<unsigned, 2> posicao = {0, posicoes - 1};
  l.modulo = {11, 11};
  cabe &= f.verificadores[0].digito != 0;
  for (std::size_t i = 0; i < f.verificadores.size(); ++i) {
    const Verificador& v = f.verificadores[i];
    if (v.digito == 0) break;
    cabe &= v.digito <= maximo_digitos && v.faixas.empty() && !v.algarismos;
    // RO_14's sum past its weights starts beyond the digits judged here.
    cabe &= !f.qualquer_texto || v.digito >= maximo_digitos;
    posicao[i] = v.digito - 1u;
    const bool am = v.mapa == Mapa::AM;
    const unsigned modulo = am ? 11 : v.modulo, fator = am ? 1 : v.fator;
    cabe &= modulo == 9 || modulo == 10 || modulo == 11;
    l.modulo[i] = static_cast<Soma_Vetorial>(modulo);
    unsigned soma = 0;
    for (std::size_t k = 0; k < posicoes; ++k) {
      const unsigned p = v.soma.peso[k] * fator;
      cabe &= p <= 127;
      l.peso[i][k] = static_cast<Peso_Vetorial>(p);
      soma += p;
    }
    cabe &= 9 * soma < 16384;
    const Mapa m = am ? Mapa::A : v.mapa;
    for (unsigned r = 0; r < 11; ++r) l.mapa[i][r] = quadro::tabelas[static_cast<int>(m)][r];
    if (am) {  // 11 - S below k is no digit; from k on it is mapping A's
      unsigned k = 0;
      for (; k < 11 && 11 - k != static_cast<unsigned>(l.mapa[i][k]); ++k) cabe &= 11 - k > 9;
      for (unsigned S = k; S < 11; ++S) cabe &= 11 - S == static_cast<unsigned>(l.mapa[i][S]);
      l.minimo[i] = static_cast<Soma_Vetorial>(static_cast<int>(k) - 1);
    }
  }
  for (std::size_t i = 0; i < 2; ++i) l.magico[i] = static_cast<Soma_Vetorial>(65536 / l.modulo[i] + 1);
  l.encontrados.fill(0x80);
  l.encontrados[0] = static_cast<std::uint8_t>(posicao[0]);
  l.encontrados[sizeof(Soma_Vetorial)] = static_cast<std::uint8_t>(posicao[1]);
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
void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base, const unsigned char* estados,
                   std::size_t quantos, Regras regras, unsigned char* saida);

}  // namespace vetor

// The plain road, byte by byte through the compiled frame.
namespace simples {
std::size_t Somente_Digitos(std::string_view s, char* saida);
Veredito Validar(std::string_view inscricao, const Regras_Estado* r);
// The verdict of a number that no rule judges: with `digitos` 0 (blank,
// exempt, no digit), for an unknown state (`r` null), or in force with a
// character the rules refuse; otherwise `erro`.
Veredito Fora_Das_Regras(std::string_view inscricao, const Regras_Estado* r, std::size_t digitos);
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
