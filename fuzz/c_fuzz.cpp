// The C interface on any bytes: every text call with buffers of 0 and 1 byte
// and of exactly the size it answers (heap blocks of that size, so that an
// overrun is caught), within the header's maximum, and the same answers as the C++ interface.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "CKIE.h"
#include "ckie_c.h"

namespace {

// ... and never more than the header's maximum for the call.
template <class F>
std::string conferir(F f, std::size_t maximo = CKIE_MAX_INSCRICAO) {
  const std::size_t n = f(nullptr, 0);
  if (n == 0 || n > maximo) std::abort();
  const auto um = std::make_unique<char[]>(1);
  um[0] = 'x';
  if (f(um.get(), 1) != n || um[0] != '\0') std::abort();
  const auto exato = std::make_unique<char[]>(n);
  if (f(exato.get(), n) != n || std::strlen(exato.get()) != n - 1) std::abort();
  return std::string(exato.get(), n - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 2) return 0;
  // The first byte picks the state (or, past 53, an unknown code) and the
  // rules; the rest, up to its first NUL, is the number.
  const unsigned escolha = dados[0] % 64;
  const int regras = dados[0] & 64 ? CKIE_VIGENTES : CKIE_CLASSICAS;
  const ckie::Regras r = regras == CKIE_VIGENTES ? ckie::Regras::vigentes : ckie::Regras::classicas;
  std::string uf = escolha < 54 ? std::string(ckie::Estados[escolha % 27]) : "X" + std::string(1, static_cast<char>(dados[1]));
  if (escolha >= 27 && escolha < 54) uf[1] = static_cast<char>(uf[1] | 0x20);
  const std::string numero(reinterpret_cast<const char*>(dados) + 1, strnlen(reinterpret_cast<const char*>(dados) + 1, n - 1));
  const char* u = uf.c_str();
  const char* s = numero.c_str();

  const ckie::Veredito v = ckie::Validar(numero, uf, r);
  const ckie_resultado c = ckie_validar(s, u, regras);
  const bool recusado = v == ckie::Veredito::invalida || (v == ckie::Veredito::erro && ckie::Ler_Estado(uf) < 0);
  if (c != (v == ckie::Veredito::valida ? CKIE_VALIDA : recusado ? CKIE_INVALIDA : CKIE_SEM_DIGITOS)) std::abort();
  const char* palavra = ckie_veredito(s, u, regras);
  if (palavra == nullptr || ckie::Palavra(v) != palavra) std::abort();
  if (ckie_ler_estado(u) != ckie::Ler_Estado(uf) || ckie_ler_estado(s) != ckie::Ler_Estado(numero)) std::abort();
  if (conferir([&](char* b, std::size_t cap) { return ckie_explicar(s, u, regras, b, cap); }, CKIE_MAX_EXPLICACAO) !=
      ckie::Explicar(ckie::Analisar(numero, uf, r)))
    std::abort();
  char f[24];
  if (conferir([&](char* b, std::size_t cap) { return ckie_formatar(s, u, regras, b, cap); }) !=
      std::string_view(f, ckie::Formatar(numero, uf, f, r)))
    std::abort();
  if (conferir([&](char* b, std::size_t cap) { return ckie_mascara(u, b, cap); }) != ckie::Mascara(uf)) std::abort();
  const int e = ckie::Ler_Estado(numero);  // any text as a state
  const std::string_view zeros = e < 0 ? "" : ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(e)])->zeros;
  if (conferir([&](char* b, std::size_t cap) { return ckie_zeros(s, b, cap); }) != zeros) std::abort();
  std::string mascaras;
  for (const ckie::Formato& f : ckie::Formatos_De(numero, r)) {
    if (!mascaras.empty()) mascaras += ' ';
    mascaras += f.mascara;
  }
  if (conferir([&](char* b, std::size_t cap) { return ckie_mascaras(s, regras, b, cap); }, CKIE_MAX_MASCARAS) !=
      mascaras)
    std::abort();
  if (ckie_detectar(s, regras) != ckie::Detectar(numero, r)) std::abort();

  const std::uint64_t semente = std::hash<std::string_view>{}(numero);
  const std::string gerado = conferir([&](char* b, std::size_t cap) { return ckie_gerar(u, semente, regras, 0, b, cap); });
  if (!gerado.empty() && ckie_validar(gerado.c_str(), u, regras) != CKIE_VALIDA) std::abort();
  return 0;
}
