#include "TCampo_IE.h"

#include <algorithm>

#include "utf8.h"

namespace {

constexpr bool digito(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr char16_t maiuscula(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
// What separates the digits of a pasted text and may stand before them: blanks
// of every kind, a spreadsheet's apostrophe and quotes ('702…, ="702…").
constexpr bool branco(char16_t c) { return c <= u' ' || c == 0x00A0 || c == 0x2007 || c == 0x202F || c == 0xFEFF; }
constexpr bool antes_do_numero(char16_t c) { return branco(c) || c == u'\'' || c == u'"' || c == u'='; }

std::size_t digitos_da(std::u16string_view mascara) {
  return static_cast<std::size_t>(std::count(mascara.begin(), mascara.end(), u'0'));
}

}  // namespace

int TCampo_IE::Ler_Estado(std::u16string_view uf) { return ckie::Ler_Estado(ckie::Utf8(uf)); }

// ---- The forms ---------------------------------------------------------------

void TCampo_IE::Definir(std::u16string_view mascara) {
  formas_.assign(1, Forma{std::u16string(mascara), digitos_da(mascara), 0});
  atual_ = 0;
  campo_.Definir(mascara);
}

int TCampo_IE::Definir_Estado(std::u16string_view uf, ckie::Regras regras) {
  const int i = Ler_Estado(uf);
  if (i < 0) return i;
  std::vector<Forma> formas;
  for (const ckie::Formato& f : ckie::Formatos_De(ckie::Estados[static_cast<std::size_t>(i)], regras))
    formas.push_back({std::u16string(f.mascara.begin(), f.mascara.end()), f.digitos, static_cast<char16_t>(f.letra)});
  std::stable_sort(formas.begin(), formas.end(), [](const Forma& a, const Forma& b) {
    return a.digitos != b.digitos ? a.digitos < b.digitos : !a.letra && b.letra;
  });
  if (formas == formas_) return i;
  formas_ = std::move(formas);
  // As another mask takes them: in order, from the left, without holes.
  const auto simples = std::find_if(formas_.begin(), formas_.end(), [](const Forma& f) { return !f.letra; });
  atual_ = simples == formas_.end() ? 0 : static_cast<std::size_t>(simples - formas_.begin());
  campo_.Definir(atual().mascara);
  reformar(0, atual().letra);
  return i;
}

void TCampo_IE::Preencher(std::u16string_view digitos) {
  campo_.Preencher(digitos);
  reformar(0, atual().letra);
}

// The digit positions in use, up to the last digit: each digit, and a space
// for a blank before it; or the digits a shorter mask kept aside.
std::u16string TCampo_IE::lugares() const {
  const std::u16string digitos = Digitos(), mantidos = Digitos_Mantidos();
  if (mantidos.size() > digitos.size()) return mantidos;
  const std::u16string exibido = Exibido();
  const std::u16string& m = Mascara();
  std::u16string l;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i] == u'0') l += digito(exibido[i]) ? exibido[i] : u' ';
  while (!l.empty() && l.back() == u' ') l.pop_back();
  return l;
}

// Another form of the state: each digit, and each hole, in the digit
// position it had, so that nothing moves under the caret.
void TCampo_IE::mostrar_forma(std::size_t i) {
  const std::u16string l = lugares();
  atual_ = i;
  campo_.Definir(formas_[i].mascara);
  campo_.Preencher(l);
}

bool TCampo_IE::Proprio_Layout(std::u16string_view texto) const {
  TMascara m(separador_data_);
  for (const Forma& f : formas_) {
    m.Definir(f.mascara);
    if (m.Proprio_Layout(texto)) return true;
  }
  return false;
}

// ---- Where things are ----------------------------------------------------------

std::size_t TCampo_IE::posicoes_antes(std::size_t cursor) const {
  const std::u16string& m = Mascara();
  return static_cast<std::size_t>(std::count(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(cursor, m.size())), u'0'));
}

// The caret after `k` digit positions of the form shown, past the separators after them.
std::size_t TCampo_IE::apos_digitos(std::size_t k) const {
  const std::u16string& m = Mascara();
  std::size_t p = 0;
  for (; p < m.size() && k > 0; ++p) k -= m[p] == u'0';
  return Proxima_Posicao(p);
}

bool TCampo_IE::nada_depois(std::size_t cursor) const {
  const std::u16string exibido = Exibido();
  const std::u16string& m = Mascara();
  for (std::size_t i = cursor; i < m.size(); ++i)
    if (m[i] == u'0' && digito(exibido[i])) return false;
  return true;
}

char16_t TCampo_IE::letra_de(char16_t c) const {
  c = maiuscula(c);
  for (const Forma& f : formas_)
    if (f.letra && f.letra == c) return c;
  return 0;
}

// Shows the shortest form of the kind `letra` (0: without a letter) that
// holds the digit positions in use, else the longest of that kind. Gives the
// caret, after as many digit positions as before.
std::size_t TCampo_IE::reformar(std::size_t cursor, char16_t letra) {
  if (formas_.size() < 2) return cursor;
  const std::size_t n = lugares().size();
  std::size_t alvo = formas_.size();
  for (std::size_t i = 0; i < formas_.size(); ++i) {
    if (formas_[i].letra != letra) continue;
    alvo = i;
    if (formas_[i].digitos >= n) break;
  }
  if (alvo == formas_.size() || alvo == atual_) return cursor;
  const std::size_t k = posicoes_antes(cursor);
  mostrar_forma(alvo);
  return apos_digitos(k);
}

// ---- Edits ----------------------------------------------------------------

// A longer form of the kind shown that takes `c` after the digits typed,
// when nothing is typed after the caret: for a digit, one with more
// positions than those digits; for a separator, one that has it right there
// (PE's "18." is the fourteen-digit form's). Shows it and gives the caret.
std::optional<std::size_t> TCampo_IE::mais_longa(std::size_t cursor, char16_t c) {
  if (!nada_depois(cursor)) return std::nullopt;
  const std::size_t k = posicoes_antes(cursor);
  for (std::size_t i = 0; i < formas_.size(); ++i) {
    const Forma& f = formas_[i];
    if (f.letra != atual().letra || f.digitos <= atual().digitos || f.digitos <= k) continue;
    if (!digito(c)) {
      std::size_t q = 0;  // right after its k-th digit position
      for (std::size_t j = k; q < f.mascara.size() && j > 0; ++q) j -= f.mascara[q] == u'0';
      if (q >= f.mascara.size() || f.mascara[q] != c) continue;
    }
    mostrar_forma(i);
    const std::size_t depois = apos_digitos(k);
    return digito(c) ? campo_.Digitar(depois, c) : depois;
  }
  return std::nullopt;
}

std::optional<std::size_t> TCampo_IE::um(std::size_t cursor, char16_t c, bool lacunas, bool& mudou) {
  const char16_t letra = letra_de(c);
  if (letra) c = letra;
  const bool lacuna = lacunas && (c == u'_' || c == u' ');
  // A separator the form shown has neither at the caret nor just before it
  // (which it would reach by skipping blanks): a longer form's first.
  if (!digito(c) && !lacuna && !letra) {
    const std::u16string& m = Mascara();
    const bool aqui = (cursor < m.size() && m[cursor] == c) || (cursor > 0 && cursor <= m.size() && m[cursor - 1] == c);
    if (!aqui)
      if (const auto novo = mais_longa(cursor, c)) return novo;
  }
  // Typing only ever takes a longer form: a shorter one comes with erasing.
  if (const auto novo = campo_.Digitar(cursor, c, lacunas)) {
    mudou |= digito(c) || lacuna;
    return novo;
  }
  if (letra && atual().letra != letra) {  // the rural producer's P: "P-" passed
    mudou = true;
    const std::size_t depois = reformar(cursor, letra);
    campo_.Passou(depois);
    return depois;
  }
  if (!digito(c)) return std::nullopt;
  const auto novo = mais_longa(cursor, c);  // a digit past the form shown
  mudou |= novo.has_value();
  return novo;
}

std::optional<std::size_t> TCampo_IE::Digitar(std::size_t p, char16_t c, bool lacunas) {
  bool mudou = false;
  return um(p, c, lacunas, mudou);
}

TCampo_IE::Edicao TCampo_IE::Inserir(std::size_t de, std::size_t ate, std::u16string_view texto) {
  Edicao e{de, false, false};
  if (ate > de) {
    campo_.Apagar(de, ate);
    e.cursor = reformar(de, atual().letra);
    e.mudou = true;
  }
  for (const char16_t c : texto) {
    if (const auto novo = um(e.cursor, c, false, e.mudou)) {
      e.cursor = *novo;
    } else {
      e.recusou = true;
      // Full up to the end in its longest form: nothing more can fit.
      if (Proxima_Posicao(e.cursor) >= Mascara().size() && digito(c)) break;
    }
  }
  return e;
}

TCampo_IE::Edicao TCampo_IE::Colar(std::size_t de, std::size_t ate, std::u16string_view texto) {
  const TCampo_IE antes = *this;
  // The field's own text, in one of its forms: it becomes that text.
  TMascara m(separador_data_);
  for (std::size_t i = 0; i < formas_.size(); ++i) {
    m.Definir(formas_[i].mascara);
    if (!m.Proprio_Layout(texto)) continue;
    mostrar_forma(i);
    campo_.Preencher(u"");
    Edicao e{0, true, false};
    for (const char16_t c : texto) e.cursor = campo_.Digitar(e.cursor, c, true).value_or(e.cursor);
    e.cursor = reformar(e.cursor, atual().letra);
    return e;
  }
  // Any other text: its digits, and the rural producer's letter in front of them.
  std::u16string teclas;
  const auto inicio = std::find_if_not(texto.begin(), texto.end(), antes_do_numero);
  if (inicio != texto.end() && letra_de(*inicio) && letra_de(*inicio) != atual().letra) teclas += letra_de(*inicio);
  for (const char16_t c : texto)
    if (digito(c)) teclas += c;
  const bool branca = std::all_of(texto.begin(), texto.end(), branco);
  if (teclas.empty() && !branca) return {de, false, true};
  Edicao e{de, false, false};
  if (ate > de) {
    campo_.Apagar(de, ate);
    e.cursor = reformar(de, atual().letra);
    e.mudou = true;
  }
  e.cursor = Proxima_Posicao(e.cursor);
  if (const auto lacuna = Primeira_Lacuna()) e.cursor = std::min(e.cursor, *lacuna);
  for (const char16_t c : teclas) {
    const auto novo = um(e.cursor, c, false, e.mudou);
    if (!novo) {
      *this = antes;
      return {de, false, true};
    }
    e.cursor = *novo;
  }
  return e;
}

TCampo_IE::Edicao TCampo_IE::Excluir(std::size_t de, std::size_t ate, bool antes) {
  Edicao e{de, true, false};
  const char16_t letra = atual().letra;
  // Erasing the letter: a selection from it, Delete on it, Backspace just after it.
  const bool sai = letra && (ate > de ? de == 0 : antes ? de > 0 && de <= Proxima_Posicao(0) : de == 0);
  if (ate > de)
    campo_.Apagar(de, ate);
  else if (sai)
    ;  // only the letter goes
  else if (antes)
    e.cursor = campo_.Apagar_Antes(de);
  else
    campo_.Apagar(de, Proxima_Posicao(de) + 1);
  e.cursor = reformar(e.cursor, sai ? 0 : letra);
  return e;
}

std::size_t TCampo_IE::Clicar(std::size_t p) const {
  const auto lacuna = Primeira_Lacuna();
  return lacuna && p > *lacuna ? *lacuna : p;
}
