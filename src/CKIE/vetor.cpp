// The frame in vectors (vetor.h), in SSSE3 chosen at run time: every
// function here but disponivel() carries the target, and runs only once it
// has answered yes. In WebAssembly built with 128-bit lanes (-msimd128
// -mssse3) the same code runs on them, through emscripten's SSSE3 headers.
#include "vetor.h"

#include <algorithm>
#include <cstring>

// CKIE_SEM_VETOR builds the plain road alone, as on a machine without SSSE3.
#if defined(__x86_64__) && !defined(CKIE_SEM_VETOR)
#include <immintrin.h>
#define CKIE_VETOR [[gnu::target("ssse3,popcnt")]]
#define CKIE_VETOR_EM_LINHA [[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline
#define CKIE_VETOR_FORA_DE_LINHA [[gnu::target("ssse3,popcnt"), gnu::noinline]]
#elif defined(__wasm_simd128__) && defined(__SSSE3__) && !defined(CKIE_SEM_VETOR)
#include <tmmintrin.h>
#define CKIE_VETOR
#define CKIE_VETOR_EM_LINHA [[gnu::always_inline]] inline
#define CKIE_VETOR_FORA_DE_LINHA [[gnu::noinline]]
#define CKIE_VETOR_SEMPRE  // a module built with lanes runs only where they are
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

// The 8 to 32 characters at `s` in two reads inside the text, and which
// bytes of each to keep: the digits, less the overlap of the two reads
// (dropped by the mask rather than by a branch).
struct Leitura {
  __m128i a, b;
  unsigned em_a, em_b;
};

CKIE_VETOR_EM_LINHA Leitura ler(const char* s, std::size_t t) {
  if (t < 16) {  // s[0..8) and s[t-8..t) in one register: of the second, bytes from 24 - t on are new
    const __m128i a = _mm_unpacklo_epi64(carregar8(s), carregar8(s + t - 8));
    return {a, _mm_setzero_si128(), digitos(a) & (0xFFu | (0xFFFFu << (24 - t) & 0xFF00u)), 0};
  }
  // s[0..16) and s[t-16..t): of the second, bytes from 32 - t on are new
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + t - 16));
  return {a, b, digitos(a), digitos(b) & (0xFFFFu << (32 - t) & 0xFFFFu)};
}

// The digits of the t <= 32 characters at `s`, into `saida` (room for
// t + 16).
CKIE_VETOR_EM_LINHA std::size_t manter(const char* s, std::size_t t, char* saida) {
  if (t < 8) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < t; ++i) {
      saida[k] = s[i];
      k += digito(s[i]);
    }
    return k;
  }
  const Leitura l = ler(s, t);
  const std::size_t k = comprimir(l.a, l.em_a, saida);
  return t < 16 ? k : k + comprimir(l.b, l.em_b, saida + k);
}

// Lane j takes lane j - k, and below k a zero: the lanes moved k places on.
constexpr auto deslocar = [] {
  std::array<std::array<std::uint8_t, 16>, 17> t{};
  for (unsigned k = 0; k <= 16; ++k)
    for (unsigned j = 0; j < 16; ++j) t[k][j] = static_cast<std::uint8_t>(j >= k ? j - k : 0x80);
  return t;
}();

CKIE_VETOR_EM_LINHA __m128i deslocado(__m128i v, std::size_t k) {
  return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(deslocar[k].data())));
}

// The lanes of `v` marked in `m`, in order, from lane 0 on, zeros after;
// adds their count to n. In registers: a store and a wider load of it would
// wait for the store to leave the core.
CKIE_VETOR_EM_LINHA __m128i juntar(__m128i v, unsigned m, std::size_t& n) {
  const unsigned baixo = m & 0xFF, alto = m >> 8;
  const __m128i ordem = _mm_unpacklo_epi64(carregar8(compactar[baixo].data()),
                                           _mm_add_epi8(carregar8(compactar[alto].data()), _mm_set1_epi8(8)));
  const __m128i w = _mm_shuffle_epi8(v, ordem);
  const auto k = static_cast<std::size_t>(__builtin_popcount(baixo));
  n += k + static_cast<std::size_t>(__builtin_popcount(alto));
  return _mm_or_si128(_mm_move_epi64(w), deslocado(_mm_srli_si128(w, 8), k));
}

// The values of the first 16 digits of the 8 to 32 characters at `s`, lanes
// past them 0, and in n the count of all of them.
CKIE_VETOR_EM_LINHA __m128i valores(const char* s, std::size_t t, std::size_t& n) {
  n = 0;
  const __m128i zero = _mm_set1_epi8('0');
  const Leitura l = ler(s, t);
  const __m128i A = juntar(_mm_sub_epi8(l.a, zero), l.em_a, n);
  if (t < 16) return A;
  const std::size_t k = n;
  return _mm_or_si128(A, deslocado(juntar(_mm_sub_epi8(l.b, zero), l.em_b, n), k));
}

template <class T>
CKIE_VETOR_EM_LINHA __m128i linha16(const std::array<T, 16 / sizeof(T)>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

// The form on n <= 14 digits, their values in the lanes of `digitos`.
CKIE_VETOR_EM_LINHA bool aceita(const Linha_Vetorial& f, __m128i digitos, std::size_t n) {
  const unsigned por_n = f.por_n[n];
  const __m128i D = deslocado(digitos, por_n & 31);  // the zeros in front

  // Both sums and the value C of the fixed digits, added up in 16-bit lanes: S0, S1, C.
  const __m128i p0 = _mm_maddubs_epi16(D, linha16(f.peso[0])), p1 = _mm_maddubs_epi16(D, linha16(f.peso[1]));
  const __m128i pc = _mm_maddubs_epi16(D, linha16(f.peso_condicao));
  __m128i t = _mm_hadd_epi16(_mm_hadd_epi16(p0, p1), _mm_hadd_epi16(pc, pc));
  t = _mm_hadd_epi16(t, t);
  const auto C = static_cast<unsigned>(_mm_extract_epi16(t, 2));

  // r = S - modulo * floor(S / modulo) in lanes 0 and 1, each mapped by its
  // table, against the check digits gathered into bytes 0 and 2.
  const __m128i q = _mm_mulhi_epu16(t, linha16(f.magico));
  const __m128i r = _mm_sub_epi16(t, _mm_mullo_epi16(q, linha16(f.modulo)));
  const __m128i e = _mm_unpacklo_epi16(_mm_shuffle_epi8(linha16(f.mapa[0]), r),
                                       _mm_srli_si128(_mm_shuffle_epi8(linha16(f.mapa[1]), r), 2));
  const __m128i a = _mm_shuffle_epi8(D, linha16(f.encontrados));
  const unsigned certo =
      (_mm_movemask_epi8(_mm_cmpeq_epi8(e, a)) & _mm_movemask_epi8(_mm_cmpgt_epi16(t, linha16(f.minimo))) & 5) == 5;
  return (por_n >> 6 & 1u) & f.condicao->bit(C) & certo;
}

}  // namespace

bool disponivel() {
#ifdef CKIE_VETOR_SEMPRE
  return true;
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
#endif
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

// Any state: the rarer rows, a letter, an unknown code, a text of under 8
// characters; the digits kept by the vectors, the rules in their compiled
// frame.
CKIE_VETOR_FORA_DE_LINHA Veredito validar_todos(std::string_view inscricao, const Regras_Estado* r) {
  if (inscricao.size() > maximo_texto) [[unlikely]]
    return simples::Validar(inscricao, r);
  const char letra = Letra_Lida(inscricao, r ? r->letra : 0);
  Cadeia c;
  const std::size_t n = manter(inscricao.data(), inscricao.size(), c.d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(c.d + n), _mm_set1_epi8('0'));
  if (n == 0) return Veredito::erro;
  if (!r) return Veredito::invalida;
  c.inteira = {c.d, n};
  c.letra = letra;
  return r->aceita(c) ? Veredito::valida : Veredito::invalida;
}

// Most states: forms in lanes. Calls nothing but in its last step, so that
// it keeps none of its caller's registers.
CKIE_VETOR_EM_LINHA Veredito validar(std::string_view inscricao, const Regras_Estado* r) {
  if (!r || !r->vetorial || inscricao.size() < 8 || inscricao.size() > maximo_texto) [[unlikely]]
    return validar_todos(inscricao, r);
  const Linha_Vetorial& f = *r->vetores[0];
  const Linha_Vetorial& g = *r->vetores[r->n - 1];
  if (f.excecao || g.excecao) [[unlikely]]
    return validar_todos(inscricao, r);
  std::size_t n;
  const __m128i D = valores(inscricao.data(), inscricao.size(), n);
  if (n == 0) return Veredito::erro;
  if (n > maximo_digitos) [[unlikely]]
    return simples::Validar(inscricao, r);
  bool ok = aceita(f, D, n);
  if (r->n > 1) ok |= aceita(g, D, n);  // RO
  return ok ? Veredito::valida : Veredito::invalida;
}

}  // namespace

CKIE_VETOR Veredito Validar(std::string_view inscricao, const Regras_Estado* r) { return validar(inscricao, r); }

CKIE_VETOR Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return validar(inscricao, Regras_Do_Codigo(uf, regras));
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
