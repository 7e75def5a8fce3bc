// The C interface: each call checks its arguments, runs the engine, and copies
// the text into the caller's buffer; no exception leaves it.
#include "ckie_c.h"

#include <array>
#include <cstring>
#include <new>
#include <random>
#include <string_view>

#include "CKIE.h"

namespace {

constexpr std::size_t errado = 0;

bool regras_de(int r, ckie::Regras& regras, bool* completar_zeros = nullptr) {
  if (completar_zeros) {
    *completar_zeros = (r & CKIE_COMPLETAR_ZEROS) != 0;
    r &= ~CKIE_COMPLETAR_ZEROS;
  }
  if (r != CKIE_CLASSICAS && r != CKIE_VIGENTES) return false;
  regras = r == CKIE_VIGENTES ? ckie::Regras::vigentes : ckie::Regras::classicas;
  return true;
}

// Copies `texto` into `saida` as far as `cap` allows, cut before a UTF-8
// continuation byte, and gives the bytes the whole text needs.
std::size_t entregar(std::string_view texto, char* saida, std::size_t cap) noexcept {
  if (cap == 0 || saida == nullptr) return texto.size() + 1;
  std::size_t n = texto.size();
  if (n >= cap) {
    n = cap - 1;
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(saida, texto.data(), n);  // an empty view may hold no pointer
  saida[n] = '\0';
  return texto.size() + 1;
}

}  // namespace

extern "C" {

ckie_resultado CKIE_CHAMADA ckie_validar(const char* inscricao, const char* uf, int regras) {
  ckie::Regras r;
  bool zeros;
  if (inscricao == nullptr || uf == nullptr || !regras_de(regras, r, &zeros)) return CKIE_USO_INCORRETO;
  try {
    const ckie::Veredito v = zeros ? ckie::Analisar(inscricao, uf, r, true).veredito : ckie::Validar(inscricao, uf, r);
    switch (v) {
      case ckie::Veredito::valida: return CKIE_VALIDA;
      case ckie::Veredito::invalida: return CKIE_INVALIDA;
      case ckie::Veredito::erro: return ckie::Ler_Estado(uf) < 0 ? CKIE_INVALIDA : CKIE_SEM_DIGITOS;
      case ckie::Veredito::isento:
      case ckie::Veredito::vazia: break;
    }
    return CKIE_SEM_DIGITOS;
  } catch (const std::bad_alloc&) {
    return CKIE_SEM_MEMORIA;
  }
}

const char* CKIE_CHAMADA ckie_veredito(const char* inscricao, const char* uf, int regras) {
  ckie::Regras r;
  bool zeros;
  if (inscricao == nullptr || uf == nullptr || !regras_de(regras, r, &zeros)) return nullptr;
  try {
    return ckie::Palavra(ckie::Analisar(inscricao, uf, r, zeros).veredito).data();  // literals, NUL-terminated
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::size_t CKIE_CHAMADA ckie_explicar(const char* inscricao, const char* uf, int regras, char* saida, std::size_t cap) {
  ckie::Regras r;
  bool zeros;
  if (inscricao == nullptr || uf == nullptr || !regras_de(regras, r, &zeros)) return errado;
  try {
    char b[CKIE_MAX_EXPLICACAO];
    return entregar({b, ckie::Explicar(ckie::Analisar(inscricao, uf, r, zeros), b, sizeof b)}, saida, cap);
  } catch (const std::bad_alloc&) {
    return errado;
  }
}

int CKIE_CHAMADA ckie_ler_estado(const char* uf) { return uf == nullptr ? -1 : ckie::Ler_Estado(uf); }

std::size_t CKIE_CHAMADA ckie_mascara(const char* uf, char* saida, std::size_t cap) {
  if (uf == nullptr) return errado;
  return entregar(ckie::Mascara(uf), saida, cap);
}

std::size_t CKIE_CHAMADA ckie_zeros(const char* uf, char* saida, std::size_t cap) {
  if (uf == nullptr) return errado;
  const int i = ckie::Ler_Estado(uf);
  return entregar(i < 0 ? std::string_view() : ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(i)])->zeros,
                  saida, cap);
}

std::size_t CKIE_CHAMADA ckie_mascaras(const char* uf, int regras, char* saida, std::size_t cap) {
  ckie::Regras r;
  if (uf == nullptr || !regras_de(regras, r)) return errado;
  char b[CKIE_MAX_MASCARAS];
  std::size_t n = 0;
  for (const ckie::Formato& f : ckie::Formatos_De(uf, r)) {
    if (n > 0) b[n++] = ' ';
    std::memcpy(b + n, f.mascara.data(), f.mascara.size());
    n += f.mascara.size();
  }
  return entregar({b, n}, saida, cap);
}

std::size_t CKIE_CHAMADA ckie_formatar(const char* numero, const char* uf, int regras, char* saida, std::size_t cap) {
  ckie::Regras r;
  if (numero == nullptr || uf == nullptr || !regras_de(regras, r)) return errado;
  char b[CKIE_MAX_INSCRICAO];
  return entregar({b, ckie::Formatar(numero, uf, b, r)}, saida, cap);
}

std::uint32_t CKIE_CHAMADA ckie_detectar(const char* numero, int regras) {
  ckie::Regras r;
  if (numero == nullptr || !regras_de(regras, r)) return 0;
  try {
    return ckie::Detectar(numero, r);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::size_t CKIE_CHAMADA ckie_gerar(const char* uf, std::uint64_t semente, int regras, int so_digitos, char* saida,
                       std::size_t cap) {
  ckie::Regras r;
  if (uf == nullptr || !regras_de(regras, r)) return errado;
  std::mt19937_64 aleatorio(semente);
  const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), r);
  return entregar(so_digitos ? g.numero() : g.formatado(), saida, cap);
}

std::size_t CKIE_CHAMADA ckie_estados(char* saida, std::size_t cap) {
  static constexpr auto lista = [] {
    std::array<char, 3 * CKIE_NUMERO_ESTADOS> l{};
    for (std::size_t i = 0; i < ckie::Estados.size(); ++i) {
      l[3 * i] = ckie::Estados[i][0];
      l[3 * i + 1] = ckie::Estados[i][1];
      l[3 * i + 2] = ' ';
    }
    return l;
  }();
  static_assert(lista.size() == CKIE_MAX_ESTADOS);
  return entregar({lista.data(), lista.size() - 1}, saida, cap);
}

const char* CKIE_CHAMADA ckie_estado(int indice) {
  if (indice < 0 || indice >= CKIE_NUMERO_ESTADOS) return nullptr;
  return ckie::Estados[static_cast<std::size_t>(indice)].data();  // literals, NUL-terminated
}

const char* CKIE_CHAMADA ckie_versao(void) { return CKIE_VERSAO; }

// One buffer of CKIE_MAX_TEXTO serves every call (the tests and the C
// interface's fuzzer hold each answer to its own maximum).
static_assert(CKIE_MAX_INSCRICAO <= CKIE_MAX_TEXTO && CKIE_MAX_EXPLICACAO <= CKIE_MAX_TEXTO &&
              CKIE_MAX_ESTADOS <= CKIE_MAX_TEXTO && CKIE_MAX_MASCARAS <= CKIE_MAX_TEXTO);

}  // extern "C"
