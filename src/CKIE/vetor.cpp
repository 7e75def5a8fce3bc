// The frame in vectors (vetor.h), in SSSE3 chosen at run time: every
// function here but disponivel() carries the target, and runs only once it
// has answered yes. In WebAssembly built with 128-bit lanes (-msimd128) the
// same code runs on them: the few steps below that differ (shuffles, sums,
// remainders) have a body for each, in WebAssembly's own instructions, as
// emscripten's SSSE3 headers would cost several for each of SSSE3's.
#include "vetor.h"

#include <algorithm>
#include <cstring>

// CKIE_SEM_VETOR builds the plain road alone, as on a machine without SSSE3.
#if defined(__x86_64__) && !defined(CKIE_SEM_VETOR)
#include <immintrin.h>
#define CKIE_VETOR [[gnu::target("ssse3,popcnt")]]
#define CKIE_VETOR_EM_LINHA [[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline
#define CKIE_VETOR_FORA_DE_LINHA [[gnu::target("ssse3,popcnt"), gnu::noinline]]
#define CKIE_SSSE3
#elif defined(__wasm_simd128__) && !defined(CKIE_SEM_VETOR)
#include <wasm_simd128.h>
#define CKIE_VETOR
#define CKIE_VETOR_EM_LINHA [[gnu::always_inline]] inline
#define CKIE_VETOR_FORA_DE_LINHA [[gnu::noinline]]
#define CKIE_VETOR_SEMPRE  // a module built with lanes runs only where they are
#endif

namespace ckie::vetor {

#ifdef CKIE_VETOR

namespace {

constexpr bool digito(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// ---- The lanes: one body for each machine ---------------------------------

#ifdef CKIE_SSSE3
using V = __m128i;
CKIE_VETOR_EM_LINHA V ler16(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
CKIE_VETOR_EM_LINHA V ler8(const void* p) { return _mm_loadl_epi64(static_cast<const V*>(p)); }
// 8 bytes at `a` then 8 at `b`.
CKIE_VETOR_EM_LINHA V ler8_8(const void* a, const void* b) { return _mm_unpacklo_epi64(ler8(a), ler8(b)); }
CKIE_VETOR_EM_LINHA void gravar16(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
CKIE_VETOR_EM_LINHA V cada(char c) { return _mm_set1_epi8(c); }
CKIE_VETOR_EM_LINHA V zeros() { return _mm_setzero_si128(); }
CKIE_VETOR_EM_LINHA V menos(V a, V b) { return _mm_sub_epi8(a, b); }
CKIE_VETOR_EM_LINHA V ou(V a, V b) { return _mm_or_si128(a, b); }
CKIE_VETOR_EM_LINHA V iguais(V a, V b) { return _mm_cmpeq_epi8(a, b); }
CKIE_VETOR_EM_LINHA unsigned marcas(V v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
// Byte j takes byte ordem[j] of v; 0 where ordem[j] has its top bit set.
CKIE_VETOR_EM_LINHA V embaralhar(V v, V ordem) { return _mm_shuffle_epi8(v, ordem); }
// Bit k set where byte k of `v` is "0" to "9" (any other byte, non-ASCII
// included, is not: less "0" it exceeds 9 as an unsigned byte).
CKIE_VETOR_EM_LINHA unsigned digitos(V v) {
  const V x = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  return marcas(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x));
}

// Bit k set where byte k of `v` is a digit or a separator the rules in force
// take: "-", "." and "/" lie just below "0", so one range, and the blanks.
CKIE_VETOR_EM_LINHA unsigned permitidos(V v) {
  const V x = _mm_sub_epi8(v, _mm_set1_epi8('-'));
  const V faixa = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8('9' - '-')), x);
  return marcas(_mm_or_si128(faixa, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')))));
}

// Of the digits' values D: S0, S1 and C in the lanes 0, 1 and 2 of 16 bits.
CKIE_VETOR_EM_LINHA V somas(const Linha_Vetorial& f, V D) {
  const V p0 = _mm_maddubs_epi16(D, ler16(f.peso[0].data())), p1 = _mm_maddubs_epi16(D, ler16(f.peso[1].data()));
  const V pc = _mm_maddubs_epi16(D, ler16(f.peso_condicao.data()));
  const V t = _mm_hadd_epi16(_mm_hadd_epi16(p0, p1), _mm_hadd_epi16(pc, pc));
  return _mm_hadd_epi16(t, t);
}
CKIE_VETOR_EM_LINHA unsigned lane2(V t) { return static_cast<unsigned>(_mm_extract_epi16(t, 2)); }
// t mod f.modulo in each lane.
CKIE_VETOR_EM_LINHA V restos(const Linha_Vetorial& f, V t) {
  const V q = _mm_mulhi_epu16(t, ler16(f.magico.data()));
  return _mm_sub_epi16(t, _mm_mullo_epi16(q, ler16(f.modulo.data())));
}
CKIE_VETOR_EM_LINHA V maiores(V a, V b) { return _mm_cmpgt_epi16(a, b); }
// Lane 0 of a, lane 1 of b.
CKIE_VETOR_EM_LINHA V lanes_0_1(V a, V b) { return _mm_unpacklo_epi16(a, _mm_srli_si128(b, 2)); }

#else  // WebAssembly
using V = v128_t;
CKIE_VETOR_EM_LINHA V ler16(const void* p) { return wasm_v128_load(p); }
CKIE_VETOR_EM_LINHA V ler8(const void* p) { return wasm_v128_load64_zero(p); }
CKIE_VETOR_EM_LINHA V ler8_8(const void* a, const void* b) { return wasm_v128_load64_lane(b, ler8(a), 1); }
CKIE_VETOR_EM_LINHA void gravar16(void* p, V v) { wasm_v128_store(p, v); }
CKIE_VETOR_EM_LINHA V cada(char c) { return wasm_i8x16_splat(c); }
CKIE_VETOR_EM_LINHA V zeros() { return wasm_i64x2_const(0, 0); }
CKIE_VETOR_EM_LINHA V menos(V a, V b) { return wasm_i8x16_sub(a, b); }
CKIE_VETOR_EM_LINHA V ou(V a, V b) { return wasm_v128_or(a, b); }
CKIE_VETOR_EM_LINHA V iguais(V a, V b) { return wasm_i8x16_eq(a, b); }
CKIE_VETOR_EM_LINHA unsigned marcas(V v) { return wasm_i8x16_bitmask(v); }
// The swizzle alone: it gives 0 for any index of 16 or more, SSSE3's
// shuffle for one with its top bit set, and every order here holds indices
// below 16 or from 0x80 on.
CKIE_VETOR_EM_LINHA V embaralhar(V v, V ordem) { return wasm_i8x16_swizzle(v, ordem); }
// As SSSE3's, but clang makes its minimum and comparison one unsigned
// comparison, which V8 spells in four x86 instructions: here, less "0", a
// byte above 9 reaches the top bit when 118 is added to it (saturating).
CKIE_VETOR_EM_LINHA unsigned digitos(V v) {
  return ~marcas(wasm_u8x16_add_sat(wasm_i8x16_sub(v, cada('0')), cada(118))) & 0xFFFFu;
}

CKIE_VETOR_EM_LINHA unsigned permitidos(V v) {
  const V faixa = wasm_u8x16_add_sat(wasm_i8x16_sub(v, cada('-')), cada(static_cast<char>(127 - ('9' - '-'))));
  return (~marcas(faixa) | marcas(wasm_v128_or(iguais(v, cada(' ')), iguais(v, cada('\t'))))) & 0xFFFFu;
}

// S0, S1 and C in the lanes 0, 1 and 2 of 32 bits: each sum of 16 products
// in two dot products over the digits in 16-bit lanes, leaving four partial
// sums, added up across the three at once.
CKIE_VETOR_EM_LINHA V somas(const Linha_Vetorial& f, V D) {
  const V baixo = wasm_u16x8_extend_low_u8x16(D), alto = wasm_u16x8_extend_high_u8x16(D);
  const auto soma = [&](const std::array<Peso_Vetorial, posicoes>& p) {
    return wasm_i32x4_add(wasm_i32x4_dot_i16x8(baixo, ler16(p.data())), wasm_i32x4_dot_i16x8(alto, ler16(p.data() + 8)));
  };
  const V a = soma(f.peso[0]), b = soma(f.peso[1]), c = soma(f.peso_condicao);
  const V ab = wasm_i32x4_add(wasm_i32x4_shuffle(a, b, 0, 4, 2, 6), wasm_i32x4_shuffle(a, b, 1, 5, 3, 7));
  const V cc = wasm_i32x4_add(c, wasm_i32x4_shuffle(c, c, 1, 0, 3, 2));
  return wasm_i32x4_add(wasm_i32x4_shuffle(ab, cc, 0, 1, 4, 6), wasm_i32x4_shuffle(ab, cc, 2, 3, 6, 4));
}
CKIE_VETOR_EM_LINHA unsigned lane2(V t) { return static_cast<unsigned>(wasm_i32x4_extract_lane(t, 2)); }
CKIE_VETOR_EM_LINHA V restos(const Linha_Vetorial& f, V t) {
  const V q = wasm_u32x4_shr(wasm_i32x4_mul(t, ler16(f.magico.data())), 16);
  return wasm_i32x4_sub(t, wasm_i32x4_mul(q, ler16(f.modulo.data())));
}
CKIE_VETOR_EM_LINHA V maiores(V a, V b) { return wasm_i32x4_gt(a, b); }
CKIE_VETOR_EM_LINHA V lanes_0_1(V a, V b) { return wasm_i32x4_shuffle(a, b, 0, 5, 2, 3); }
#endif

// ---- The road, once for both ---------------------------------------------

// For each set of kept bytes among eight, the shuffle that moves them to the
// front, in order: of bytes 0 to 7, and of bytes 8 to 15.
constexpr auto compactar = [] {
  std::array<std::array<std::array<std::uint8_t, 8>, 256>, 2> t{};
  for (unsigned h = 0; h < 2; ++h)
    for (unsigned m = 0; m < 256; ++m) {
      unsigned n = 0;
      for (unsigned k = 0; k < 8; ++k)
        if (m >> k & 1) t[h][m][n++] = static_cast<std::uint8_t>(8 * h + k);
      for (; n < 8; ++n) t[h][m][n] = 0x80;
    }
  return t;
}();

// With k bytes kept of the first eight, the shuffle that brings the second
// half of such an order to byte k. Past what it brings, it reads byte 7,
// which with k below 8 is 0x80 (nothing); with k = 8 nothing lies past.
constexpr auto emendar = [] {
  std::array<std::array<std::uint8_t, 16>, 9> t{};
  for (unsigned k = 0; k <= 8; ++k)
    for (unsigned j = 0; j < 16; ++j) t[k][j] = static_cast<std::uint8_t>(j < k ? j : j + 8 - k < 16 ? j + 8 - k : 7);
  return t;
}();

// The bytes of `v` marked in `m`, in order, from byte 0 on, zeros after;
// adds their count to n. In registers: a store and a wider load of it would
// wait for the store to leave the core.
CKIE_VETOR_EM_LINHA V juntar(V v, unsigned m, std::size_t& n) {
  const unsigned baixo = m & 0xFF, alto = m >> 8;
  // The order read before the counts: so GCC keeps two registers fewer
  // across the check (fewer saved and restored on each call).
  const V ordem = ler8_8(compactar[0][baixo].data(), compactar[1][alto].data());
  const auto k = static_cast<std::size_t>(__builtin_popcount(baixo));
  n += k + static_cast<std::size_t>(__builtin_popcount(alto));
  return embaralhar(v, embaralhar(ordem, ler16(emendar[k].data())));
}

// The bytes of `v` marked in `m`, in order, at `saida`; writes 16 bytes.
CKIE_VETOR_EM_LINHA std::size_t comprimir(V v, unsigned m, char* saida) {
  std::size_t n = 0;
  gravar16(saida, juntar(v, m, n));
  return n;
}

// The 8 to 32 characters at `s` in two reads inside the text, and which
// bytes of each to keep: the digits, less the overlap of the two reads
// (dropped by the mask rather than by a branch).
struct Leitura {
  V a, b;
  unsigned em_a, em_b;
};

CKIE_VETOR_EM_LINHA Leitura ler(const char* s, std::size_t t) {
  if (t < 16) {  // s[0..8) and s[t-8..t) in one register: of the second, bytes from 24 - t on are new
    const V a = ler8_8(s, s + t - 8);
    return {a, zeros(), digitos(a) & (0xFFu | (0xFFFFu << (24 - t) & 0xFF00u)), 0};
  }
  // s[0..16) and s[t-16..t): of the second, bytes from 32 - t on are new
  const V a = ler16(s), b = ler16(s + t - 16);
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

CKIE_VETOR_EM_LINHA V deslocado(V v, std::size_t k) { return embaralhar(v, ler16(deslocar[k].data())); }

// Whether the 8 to 32 characters read hold one that the rules in force refuse.
CKIE_VETOR_EM_LINHA bool alheios(const Leitura& l, std::size_t t) {
  return ((permitidos(l.a) & (t < 16 ? 0xFFFFu : permitidos(l.b))) != 0xFFFFu);
}

// The values of the first 16 digits of the 8 to 32 characters read, lanes
// past them 0, and in n the count of all of them.
CKIE_VETOR_EM_LINHA V valores(const Leitura& l, std::size_t t, std::size_t& n) {
  n = 0;
  const V zero = cada('0');
  const V A = juntar(menos(l.a, zero), l.em_a, n);
  if (t < 16) return A;
  const std::size_t k = n;
  return ou(A, deslocado(juntar(menos(l.b, zero), l.em_b, n), k));
}

// The form on n <= 14 digits, their values in the lanes of `digitos`.
CKIE_VETOR_EM_LINHA bool aceita(const Linha_Vetorial& f, V digitos, std::size_t n) {
  const unsigned por_n = f.por_n[n];
  const V D = deslocado(digitos, por_n & 31);  // the zeros in front

  // Both sums and the value C of the fixed digits: S0, S1, C.
  const V t = somas(f, D);
  const unsigned C = lane2(t);

  // r = S - modulo * floor(S / modulo) in lanes 0 and 1, each mapped by its
  // table, against the check digits gathered into the first bytes of lanes
  // 0 and 1.
  const V r = restos(f, t);
  const V e = lanes_0_1(embaralhar(ler16(f.mapa[0].data()), r), embaralhar(ler16(f.mapa[1].data()), r));
  const V a = embaralhar(D, ler16(f.encontrados.data()));
  constexpr unsigned ambos = 1u | 1u << sizeof(Soma_Vetorial);
  const unsigned certo = (marcas(iguais(e, a)) & marcas(maiores(t, ler16(f.minimo.data()))) & ambos) == ambos;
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
  gravar16(c.d + n, cada('0'));
  if (n == 0 || !r) return simples::Fora_Das_Regras(inscricao, r, n);
  // Only a text the lanes find a stranger in (SP's letter, say) is read byte by byte.
  if (r->estrito && (inscricao.size() < 8 || alheios(ler(inscricao.data(), inscricao.size()), inscricao.size())) &&
      Alheio(inscricao, r->letra) != std::string_view::npos)
    return Veredito::invalida;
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
  const Leitura l = ler(inscricao.data(), inscricao.size());
  if (r->estrito && alheios(l, inscricao.size())) [[unlikely]]
    return validar_todos(inscricao, r);
  const V D = valores(l, inscricao.size(), n);
  if (n == 0) [[unlikely]]
    return validar_todos(inscricao, r);
  if (n > maximo_digitos) [[unlikely]]
    return simples::Validar(inscricao, r);
  bool ok = aceita(f, D, n);
  if (r->n > 1) ok |= aceita(g, D, n);  // RO
  return ok ? Veredito::valida : Veredito::invalida;
}

// validar, for a loop to inline (with the target a lambda would lack).
struct Em_Linha {
  CKIE_VETOR Veredito operator()(std::string_view s, const Regras_Estado* r) const { return validar(s, r); }
};

}  // namespace

CKIE_VETOR Veredito Validar(std::string_view inscricao, const Regras_Estado* r) { return validar(inscricao, r); }

CKIE_VETOR Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return validar(inscricao, Regras_Do_Estado(uf, regras));
}

CKIE_VETOR void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base,
                              const unsigned char* estados, std::size_t quantos, Regras regras, unsigned char* saida) {
  quadro::em_lista(dados, fins, base, estados, quantos, regras, saida, Em_Linha{});
}

#else  // no vectors on this machine: never chosen

bool disponivel() { return false; }
std::size_t Somente_Digitos(std::string_view s, char* saida) { return simples::Somente_Digitos(s, saida); }
Veredito Validar(std::string_view inscricao, const Regras_Estado* r) { return simples::Validar(inscricao, r); }
Veredito Validar(std::string_view inscricao, std::string_view uf, Regras regras) {
  return simples::Validar(inscricao, Regras_Do_Estado(uf, regras));
}
void Validar_Lista(const char* dados, const std::uint32_t* fins, std::uint32_t base, const unsigned char* estados,
                   std::size_t quantos, Regras regras, unsigned char* saida) {
  quadro::em_lista(dados, fins, base, estados, quantos, regras, saida, simples::Validar);
}

#endif

}  // namespace ckie::vetor
