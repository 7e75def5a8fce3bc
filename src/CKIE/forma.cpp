/*
 * Turns a text into the zero-padded digit string a rule's compiled check reads, or refuses it at
 * once on length or a non-digit; also sums strings longer than the weight table.
 */
#include <string>

#include "conferir.h"

namespace ckie {

Cadeia::Cadeia(std::string_view s) : inteira(s) {
  std::memset(d, '0', sizeof d);
  // Digits past the 64th stay reachable only through `inteira`, a view whose text must outlive
  // this object.
  std::memcpy(d, s.data(), std::min(s.size(), guardados));
}

namespace quadro {

std::uint64_t soma_ciclica(const Soma& s, std::string_view d) {
  std::uint64_t S = 0;
  unsigned peso = 0;
  for (std::size_t k = 0; k + 1 < d.size(); ++k) {
    // After a last listed weight of 2, the next digits weigh 9, 8, 7.
    peso = k < s.ultima ? s.peso[k] : peso == 2 ? 9 : peso - 1;
    S += peso * static_cast<unsigned>(d[k] - '0');
  }
  return S;
}

}  // namespace quadro

Motivo Conferir(const Regra& regra, std::string_view s) {
  const Forma& forma = *regra.forma;
  // Clearing bit 5 lets "p" (0x70) match "P" (0x50).
  if (forma.letra && !s.empty() && (s[0] & ~0x20) == forma.letra) {
    Cadeia c(s.substr(1));
    c.letra = forma.letra;
    return Todos_Digitos(c.inteira) ? regra.motivo(c)
                                    : quadro::motivo(forma, c.size(), Teste::digitos);
  }
  if (Todos_Digitos(s)) return regra.motivo(Cadeia(s));
  if (forma.qualquer_texto) {
    const std::string digitos = Somente_Digitos(s);
    return regra.motivo(Cadeia(digitos));
  }
  // Length first, then the all-digits test.
  return quadro::motivo(forma, s.size(),
                        quadro::comprimento_aceito(forma.comprimento, s.size()) ? Teste::digitos : Teste::comprimento);
}

}  // namespace ckie
