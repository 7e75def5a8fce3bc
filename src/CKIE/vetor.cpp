// The frame in vectors (vetor.h), in SSSE3 chosen at run time: every
// function here carries the target, so none runs on a machine without it.
#include "vetor.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define CKIE_VETOR [[gnu::target("ssse3,popcnt")]]
#define CKIE_VETOR_EM_LINHA [[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline
#endif

namespace ckie::vetor {

#ifdef CKIE_VETOR

namespace {

constexpr bool digito(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// For each set of kept bytes among eight, the shuffle that moves them to the
// front, in order.
constexpr auto compactar = [] {
  std::array<std::array<std::uint8_t, 8>, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned n = 0;
    for (unsigned k = 0; k < 8; ++k)
      if (m >> k & 1) t[m][n++] = static_cast<std::uint8_t>(k);
    for (; n < 8; ++n) t[m][n] = 0x80;
  }
  return t;
}();

CKIE_VETOR_EM_LINHA __m128i carregar8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }

// Bit k set where byte k of `v` is "0" to "9" (any other byte, non-ASCII
// included, is not: less "0" it exceeds 9 as an unsigned byte).
CKIE_VETOR_EM_LINHA unsigned digitos(__m128i v) {
  const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x)));
}

// The bytes of `v` marked in `m`, in order, at `saida`; writes 16 bytes.
CKIE_VETOR_EM_LINHA std::size_t comprimir(__m128i v, unsigned m, char* saida) {
  const unsigned baixo = m & 0xFF, alto = m >> 8;
  const __m128i ordem = _mm_unpacklo_epi64(carregar8(compactar[baixo].data()),
                                           _mm_add_epi8(carregar8(compactar[alto].data()), _mm_set1_epi8(8)));
  const __m128i w = _mm_shuffle_epi8(v, ordem);
  const auto n = static_cast<std::size_t>(__builtin_popcount(baixo));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(saida), w);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(saida + n), _mm_unpackhi_epi64(w, w));
  return n + static_cast<std::size_t>(__builtin_popcount(alto));
}

// The digits of the n <= 32 characters at `s`, into `saida` (room for
// n + 16): every read inside the text, the overlap of two reads dropped by
// the mask rather than by a branch.
CKIE_VETOR_EM_LINHA std::size_t manter(const char* s, std::size_t n, char* saida) {
  if (n < 8) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      saida[k] = s[i];
      k += digito(s[i]);
    }
    return k;
  }
  if (n < 16) {  // s[0..8) and s[n-8..n): of the second, bytes from 24 - n on are new
    const __m128i v = _mm_unpacklo_epi64(carregar8(s), carregar8(s + n - 8));
    return comprimir(v, digitos(v) & (0xFFu | (0xFFFFu << (24 - n) & 0xFF00u)), saida);
  }
  // s[0..16) and s[n-16..n): of the second, bytes from 32 - n on are new
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
  const std::size_t k = comprimir(a, digitos(a), saida);
  return k + comprimir(b, digitos(b) & (0xFFFFu << (32 - n) & 0xFFFFu), saida + k);
}

CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<std::int8_t, posicoes>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

// How many lanes of D exceed their threshold.
CKIE_VETOR_EM_LINHA std::uint32_t contar(__m128i D, const std::array<std::int8_t, posicoes>& limiar) {
  return static_cast<std::uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(D, linha16(limiar))))));
}

// The digit check digit i should be, from its sum S: products by 0 or 1 in
// place of choices, which the compiler would make branches, mispredicted as
// the state changes from one number to the next. Only `raro` rows take the
// way chosen by a digit, small sums and the ranges of N (digits 1 to 8).
template <bool raro>
CKIE_VETOR_EM_LINHA std::uint32_t esperado(const Linha_Vetorial& f, std::size_t i, std::uint32_t S, std::uint32_t N,
                                           unsigned ramo) {
  std::uint32_t r0 = 0, r1 = 0;
  if constexpr (raro) {
    const auto& x = f.faixas[i];
    const std::uint32_t em0 = N - x[0].de <= x[0].largura;
    const std::uint32_t em1 = (N - x[1].de <= x[1].largura) & (em0 ^ 1);
    S += em0 * x[0].soma + em1 * x[1].soma;
    r0 = em0 * x[0].r0 + em1 * x[1].r0;
    r1 = em0 * x[0].r1 + em1 * x[1].r1;
  }
  const Ramo& m = f.ramos[ramo][i];
  const std::uint32_t X = m.fator * S;
  const auto q = static_cast<std::uint32_t>((std::uint64_t{X} * m.magico) >> 32);
  const std::uint32_t r = X - q * m.modulo;
  if constexpr (!raro) return static_cast<std::uint32_t>(m.mapa[r]);
  const std::uint32_t pequeno = m.pequeno & (S < 11);
  const auto e = static_cast<std::uint32_t>(m.mapa[r + pequeno * (11 + S - r)]);
  // Mapping A gives 0 for r = 0 and 1; in a range, its own digits.
  const std::uint32_t proprio = r0 + r * (r1 - r0);  // r is 0 or 1 where it counts
  const std::uint32_t usa = m.r01 & (r < 2);
  return e + usa * (proprio - e);
}

CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<std::int16_t, 8>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}
CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<std::uint16_t, 8>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}
CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<std::uint8_t, posicoes>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}
CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<std::int8_t, 22>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

// The form on the n <= 14 digits at `d` (16 "0" before them, 16 after),
// `letra` the letter before them or 0.
template <bool raro>
CKIE_VETOR_EM_LINHA bool aceita(const Linha_Vetorial& f, const char* d, std::size_t n, char letra) {
  const unsigned por_n = f.por_n[n];
  const char* cheio = d - (por_n & 31);  // the zeros in front are already there
  const __m128i D = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cheio)), _mm_set1_epi8('0'));
  const unsigned comprimento = por_n >> (letra ? 7 : 6) & 1;

  // Both sums and the value C of the fixed digits, added up in 16-bit lanes: S0, S1, C.
  const __m128i p0 = _mm_maddubs_epi16(D, linha16(f.peso[0])), p1 = _mm_maddubs_epi16(D, linha16(f.peso[1]));
  const __m128i pc = _mm_maddubs_epi16(D, linha16(f.peso_condicao));
  __m128i t = _mm_hadd_epi16(_mm_hadd_epi16(p0, p1), _mm_hadd_epi16(pc, pc));
  t = _mm_hadd_epi16(t, t);
  const auto C = static_cast<unsigned>(_mm_extract_epi16(t, 2));

  if constexpr (!raro) {
    // r = S - modulo * floor(S / modulo) in lanes 0 and 1, each mapped by its
    // table, against the check digits gathered into bytes 0 and 2.
    const __m128i q = _mm_mulhi_epu16(t, linha16(f.magico));
    const __m128i r = _mm_sub_epi16(t, _mm_mullo_epi16(q, linha16(f.modulo)));
    const __m128i e = _mm_unpacklo_epi16(_mm_shuffle_epi8(linha16(f.ramos[0][0].mapa), r),
                                         _mm_srli_si128(_mm_shuffle_epi8(linha16(f.ramos[0][1].mapa), r), 2));
    const __m128i a = _mm_shuffle_epi8(D, linha16(f.encontrados));
    const unsigned certo = (_mm_movemask_epi8(_mm_cmpeq_epi8(e, a)) &
                            _mm_movemask_epi8(_mm_cmpgt_epi16(t, linha16(f.minimo))) & 5) == 5;
    return comprimento & f.condicao->bit(C) & certo;
  } else {
    const auto somas = static_cast<std::uint64_t>(_mm_cvtsi128_si64(t));
    const std::uint32_t S0 = (somas & 0xFFFF) - 9 * contar(D, f.limiar[0]);
    const std::uint32_t S1 = (somas >> 16 & 0xFFFF) - 9 * contar(D, f.limiar[1]);
    // N in two halves of four digits.
    const __m128i q = _mm_madd_epi16(_mm_maddubs_epi16(D, _mm_set1_epi16(0x010A)), _mm_set1_epi32(0x00010064));
    const auto metades = static_cast<std::uint64_t>(_mm_cvtsi128_si64(q));
    const std::uint32_t N = static_cast<std::uint32_t>(metades) * 10000 + static_cast<std::uint32_t>(metades >> 32);
    const unsigned ramo = f.troca_onze >> (cheio[f.troca_posicao] - '0') & 1u;

    const auto a0 = static_cast<std::uint32_t>(cheio[f.posicao[0]] - '0');
    const auto a1 = static_cast<std::uint32_t>(cheio[f.posicao[1]] - '0');
    unsigned certo = static_cast<unsigned>(esperado<true>(f, 0, S0, N, ramo) == a0) &
                     static_cast<unsigned>(esperado<true>(f, 1, S1, N, ramo) == a1);
    if (const Excecao* e = f.excecao) {
      const unsigned p = f.posicao[0];
      const std::uint32_t antes = p == 8 ? N : quadro::valor(cheio, 1, p);
      certo |= antes == e->valor && e->aceitos.find(cheio[p]) != std::string_view::npos;
    }
    return comprimento & f.condicao->bit(C) & certo;
  }
}

// The rarer rows on a road of their own: 5 states of 27 (AP, BA, GO, MG, AM), where computing
// their extra tests for every number would cost more than the branch.
[[gnu::target("ssse3,popcnt"), gnu::noinline]] bool aceita_raro(const Linha_Vetorial& f, const char* d, std::size_t n,
                                                                 char letra) {
  return aceita<true>(f, d, n, letra);
}

CKIE_VETOR_EM_LINHA bool aceita(const Linha_Vetorial& f, const char* d, std::size_t n, char letra) {
  return f.raro || f.excecao ? aceita_raro(f, d, n, letra) : aceita<false>(f, d, n, letra);
}

// A state's second form, out of the way of the first.
[[gnu::target("ssse3,popcnt"), gnu::noinline]] bool aceita_fora(const Linha_Vetorial& f, const char* d, std::size_t n,
                                                                 char letra) {
  return aceita(f, d, n, letra);
}

}  // namespace

bool disponivel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}

CKIE_VETOR std::size_t Somente_Digitos(std::string_view s, char* saida) {
  char b[maximo_texto + 16];
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += maximo_texto) {
    const std::size_t k = manter(s.data() + i, std::min(maximo_texto, s.size() - i), b);
    std::memcpy(saida + n, b, k);
    n += k;
  }
  return n;
}

namespace {

// Any state: a letter, two forms, the rarer rows, an unknown code.
[[gnu::target("ssse3,popcnt"), gnu::noinline]] Veredito validar_todos(std::string_view inscricao, const Regras_Estado* r) {
  if (inscricao.size() > maximo_texto || (r && !r->vetorial)) [[unlikely]]
    return simples::Validar(inscricao, r);
  char letra = r ? r->letra : 0;
  if (letra) {
    const std::string_view aparado = Aparar(inscricao);
    letra = !aparado.empty() && (aparado[0] & ~0x20) == letra ? letra : 0;
  }
  alignas(16) char b[16 + maximo_texto + 16];
  const __m128i zeros = _mm_set1_epi8('0');
  _mm_store_si128(reinterpret_cast<__m128i*>(b), zeros);
  char* d = b + 16;
  const std::size_t n = manter(inscricao.data(), inscricao.size(), d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n), zeros);
  if (n == 0) return Veredito::erro;
  if (!r) return Veredito::invalida;
  if (n > maximo_digitos) [[unlikely]]
    return simples::Validar(inscricao, r);
  bool ok = aceita(*r->vetores[0], d, n, letra);
  if (r->n > 1 && !ok) ok = aceita_fora(*r->vetores[1], d, n, letra);
  return ok ? Veredito::valida : Veredito::invalida;
}

// Most states: forms of the commoner rows and no letter. Calls nothing but
// in its last step, so that it keeps no registers of its caller's.
CKIE_VETOR_EM_LINHA Veredito validar(std::string_view inscricao, const Regras_Estado* r) {
  if (!r || !r->comum || inscricao.size() > maximo_texto) [[unlikely]]
    return validar_todos(inscricao, r);
  const Linha_Vetorial& f = *r->vetores[0];
  const Linha_Vetorial& g = *r->vetores[r->n - 1];
  if (f.excecao || g.excecao) [[unlikely]]
    return validar_todos(inscricao, r);
  alignas(16) char b[16 + maximo_texto + 16];
  const __m128i zeros = _mm_set1_epi8('0');
  _mm_store_si128(reinterpret_cast<__m128i*>(b), zeros);
  char* d = b + 16;
  const std::size_t n = manter(inscricao.data(), inscricao.size(), d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n), zeros);
  if (n == 0) return Veredito::erro;
  if (n > maximo_digitos) [[unlikely]]
    return simples::Validar(inscricao, r);
  bool ok = aceita<false>(f, d, n, 0);
  if (r->n > 1) ok |= aceita<false>(g, d, n, 0);  // RO
  return ok ? Veredito::valida : Veredito::invalida;
}

}  // namespace

CKIE_VETOR Veredito Validar(std::string_view inscricao, const Regras_Estado* r) { return validar(inscricao, r); }

CKIE_VETOR Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
#ifdef V2
  return validar_todos(inscricao, Regras_Do_Codigo(uf, regras));
#else
  return validar(inscricao, Regras_Do_Codigo(uf, regras));
#endif
}

#else  // no vectors on this machine: never chosen

bool disponivel() { return false; }
std::size_t Somente_Digitos(std::string_view s, char* saida) { return simples::Somente_Digitos(s, saida); }
Veredito Validar(std::string_view inscricao, const Regras_Estado* r) { return simples::Validar(inscricao, r); }
Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return simples::Validar(inscricao, Regras_Do_Codigo(uf, regras));
}

#endif

}  // namespace ckie::vetor
