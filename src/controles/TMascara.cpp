#include "TMascara.h"

#include <utility>

namespace {
constexpr bool digito(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

void TMascara::Definir(std::u16string_view mascara) {
  const std::u16string antes = Digitos_Mantidos();
  mascara_ = mascara;
  Preencher(antes);
}

void TMascara::Preencher(std::u16string_view digitos) {
  pulou_ = npos;
  digitos_.assign(mascara_.size(), u'\0');
  std::size_t k = 0;
  for (std::size_t i = 0; i < mascara_.size() && k < digitos.size(); ++i)
    if (posicao_digito(i)) digitos_[i] = digitos[k] == u' ' ? u'\0' : digitos[k], ++k;
  mantidos_.reset();
  if (k < digitos.size()) {
    mantidos_.emplace();
    for (char16_t c : digitos)
      if (c != u' ') *mantidos_ += c;
  }
}

bool TMascara::Proprio_Layout(std::u16string_view texto) const {
  if (mascara_.empty() || texto.size() != mascara_.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char16_t c = texto[i];
    if (posicao_digito(i) ? !(digito(c) || c == u'_' || c == u' ') : c != separador(i)) return false;
  }
  return true;
}

std::u16string TMascara::com_lacunas(char16_t lacuna) const {
  std::u16string s(mascara_.size(), lacuna);
  for (std::size_t i = 0; i < mascara_.size(); ++i)
    s[i] = !posicao_digito(i) ? separador(i) : digitos_[i] ? digitos_[i] : lacuna;
  return s;
}

std::u16string TMascara::Digitos() const {
  std::u16string s;
  for (char16_t c : digitos_)
    if (c) s += c;
  return s;
}

std::optional<std::size_t> TMascara::Primeira_Lacuna() const {
  for (std::size_t i = 0; i < mascara_.size(); ++i)
    if (posicao_digito(i) && !digitos_[i]) return i;
  return std::nullopt;
}

std::size_t TMascara::Proxima_Posicao(std::size_t p) const {
  while (p < mascara_.size() && !posicao_digito(p)) ++p;
  return p;
}

std::optional<std::size_t> TMascara::Digitar(std::size_t p, char16_t c, bool lacunas) {
  const std::size_t pulou = std::exchange(pulou_, npos);
  if (digito(c) || (lacunas && (c == u'_' || c == u' '))) {
    const std::size_t q = Proxima_Posicao(p);
    if (q >= mascara_.size()) return std::nullopt;
    mantidos_.reset();
    digitos_[q] = digito(c) ? c : u'\0';
    const std::size_t depois = Proxima_Posicao(q + 1);
    if (depois > q + 1) pulou_ = depois;
    return depois;
  }
  if (p == pulou && p > 0 && separador(p - 1) == c) return p;  // already passed
  std::size_t i = p;  // the next separator
  while (i < mascara_.size() && posicao_digito(i)) ++i;
  if (i < mascara_.size() && separador(i) == c) return Proxima_Posicao(i + 1);
  return std::nullopt;
}

void TMascara::Apagar(std::size_t de, std::size_t ate) {
  pulou_ = npos;
  for (std::size_t i = de; i < ate && i < mascara_.size(); ++i) {
    if (!posicao_digito(i)) continue;
    digitos_[i] = u'\0';
    mantidos_.reset();
  }
}

std::size_t TMascara::Apagar_Antes(std::size_t p) {
  pulou_ = npos;
  while (p > 0) {
    --p;
    if (posicao_digito(p)) {
      digitos_[p] = u'\0';
      mantidos_.reset();
      break;
    }
  }
  return p;
}
