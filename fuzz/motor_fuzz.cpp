// The engine's entry points on any bytes: no crash, no overrun, and the
// verdict, what decided it, its reason and the dispatcher agree; the road in vectors and the
// plain road keep the same digits and give the same verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "CKIE.h"
#include "vetor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n < 1) return 0;
  const std::string_view entrada(reinterpret_cast<const char*>(dados), n);
  // The first byte picks a state (or lets the next two bytes be the code).
  const unsigned escolha = dados[0];
  std::string uf;
  std::string_view numero = entrada.substr(1);
  if (escolha < 27 * 2) {
    uf = ckie::Estados[escolha % 27];
    if (escolha >= 27) uf[1] = static_cast<char>(uf[1] | 0x20);  // lower case
  } else {
    uf = std::string(numero.substr(0, 2));
    numero.remove_prefix(std::min<std::size_t>(2, numero.size()));
  }

  if (ckie::vetor::disponivel()) {
    char a[512], b[512];
    const std::string_view parte = numero.substr(0, sizeof a);
    const std::size_t na = ckie::vetor::Somente_Digitos(parte, a), nb = ckie::simples::Somente_Digitos(parte, b);
    if (std::string_view(a, na) != std::string_view(b, nb)) std::abort();
    for (ckie::Regras r : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
      const ckie::Regras_Estado* e = ckie::Regras_Do_Codigo(uf, r);
      if (ckie::vetor::Validar(numero, e) != ckie::simples::Validar(numero, e)) std::abort();
    }
  }

  const std::string digitos = ckie::Somente_Digitos(numero);
  const int estado = ckie::Ler_Estado(uf);
  for (ckie::Regras r : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    const ckie::Veredito v = ckie::Validar(numero, uf, r);
    const ckie::Analise a = ckie::Analisar(numero, uf, r);
    if (a.veredito != v) std::abort();
    // What comes before the rules, in its order.
    const bool vazia = ckie::E_Vazia(numero);
    if ((v == ckie::Veredito::vazia) != vazia) std::abort();
    if (!vazia && estado < 0 && (v != ckie::Veredito::erro || a.causa != ckie::Causa::estado)) std::abort();
    if ((v == ckie::Veredito::isento) != (!vazia && estado >= 0 && ckie::E_Isento(numero))) std::abort();
    // The classic rules: the dispatcher on the digits agrees.
    if (r == ckie::Regras::classicas && estado >= 0 && !vazia && v != ckie::Veredito::isento) {
      if (v == ckie::Veredito::erro) {
        if (!digitos.empty()) std::abort();
      } else if (ckie::Validar_Estado(digitos, ckie::Estados[static_cast<std::size_t>(estado)], r) !=
                 (v == ckie::Veredito::valida)) {
        std::abort();
      }
    }
    char motivo[256];
    const std::size_t m = ckie::Explicar(a, motivo, sizeof motivo);
    if ((m == 0) != (v == ckie::Veredito::valida || v == ckie::Veredito::isento) || m >= sizeof motivo) std::abort();
  }
  // Every rule on the raw text, not only on digit strings.
  for (std::string_view e : ckie::Estados) ckie::Validar_Estado(numero, e);
  ckie::Validar_RO_14(numero);

  // Generated numbers pass their rule; formatting fills the layout or nothing.
  std::mt19937_64 g(n * 2654435761u + escolha);
  char f[24];
  for (ckie::Regras r : {ckie::Regras::classicas, ckie::Regras::vigentes}) {
    const ckie::Gerado gerado = ckie::Gerar(uf, ckie::Aleatorio::De(g), r);
    if (gerado.n_digitos && ckie::Validar(gerado.formatado(), uf, r) != ckie::Veredito::valida) std::abort();
    if (gerado.n_digitos && std::string_view(f, ckie::Formatar(gerado.numero(), uf, f, r)) != gerado.formatado())
      std::abort();
    if (ckie::Validar(numero, uf, r) != ckie::Analisar(numero, uf, r).veredito) std::abort();
    const std::size_t formatado = ckie::Formatar(numero, uf, f, r);
    if (formatado && (formatado > 18 || ckie::Somente_Digitos({f, formatado}) != digitos)) std::abort();
  }
  if ((ckie::Detectar(numero) != 0) != [&] {
        for (std::string_view e : ckie::Estados)
          if (ckie::Validar(numero, e) == ckie::Veredito::valida) return true;
        return false;
      }())
    std::abort();

  std::u16string DIE(numero.begin(), numero.end());
  const std::u16string mascara = ckie::Mascara_Inscricao(std::u16string(uf.begin(), uf.end()), DIE);
  if (mascara.size() > 18) std::abort();
  return 0;
}
