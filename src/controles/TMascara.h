// The masked entry field's state, without any toolkit: a mask, what each
// position holds, and where typing goes. The widget (TCampo_Mascarado) only
// shows it and feeds it keys.
//
// Mask characters: "0" a position for one digit; any other character a
// separator, shown in place; "/" shown as the system's date separator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class TMascara {
 public:
  explicit TMascara(char16_t separador_data = u'/') : separador_data_(separador_data) {}

  // A new mask keeps the digits: in order, they fill the new digit positions
  // from the left; those that do not fit are kept aside and come back with a
  // longer mask, until the entry is edited (Digitar, Apagar, Apagar_Antes),
  // so that stepping through shorter states loses none.
  void Definir(std::u16string_view mascara);
  // Blanks every digit position, then fills them from the left with
  // `digitos`, a space leaving its position blank, keeping aside those that
  // do not fit.
  void Preencher(std::u16string_view digitos);
  const std::u16string& Mascara() const { return mascara_; }
  bool Vazia() const { return mascara_.empty(); }

  // What the field shows: "_" in each blank digit position.
  std::u16string Exibido() const { return com_lacunas(u'_'); }
  // The field's text: a space in each blank digit position.
  std::u16string Texto() const { return com_lacunas(u' '); }
  // The digits shown, in order.
  std::u16string Digitos() const;
  // The digits a new mask would place: those shown, then those kept aside.
  std::u16string Digitos_Mantidos() const { return mantidos_ ? *mantidos_ : Digitos(); }
  bool Completa() const { return !Primeira_Lacuna(); }
  std::optional<std::size_t> Primeira_Lacuna() const;

  // A pasted text that has the mask's own layout: as long as the mask, its
  // separators in place and a digit, "_" or " " in each digit position (the
  // field's own text). Such a paste is typed with `lacunas`; any other is
  // typed as its digits alone, blanks, parentheses and words between them
  // counting only as separators.
  bool Proprio_Layout(std::u16string_view texto) const;

  // Typing `c` with the caret at `p`: a digit fills the first digit position
  // from p on and the caret goes to the next one, past separators; the
  // separator that comes next moves the caret past it. A separator typed
  // where the caret landed after skipping that same separator is taken as
  // already passed, so "18.1" typed keeps its layout. With `lacunas` (a
  // paste), "_" and " " blank a digit position the way a digit fills it, so
  // the field's own text comes back as it was. Gives the new caret, or
  // nothing when the character is refused.
  std::optional<std::size_t> Digitar(std::size_t p, char16_t c, bool lacunas = false);
  // Blanks the digit positions in [de, ate).
  void Apagar(std::size_t de, std::size_t ate);
  // Backspace at `p`: blanks the digit position before p; gives the new caret.
  std::size_t Apagar_Antes(std::size_t p);
  // The first digit position from p on, or the end.
  std::size_t Proxima_Posicao(std::size_t p) const;
  // The caret was put at p past a separator, as a digit typed puts it: that
  // separator, typed next, is taken as passed.
  void Passou(std::size_t p) { pulou_ = p; }

 private:
  bool posicao_digito(std::size_t i) const { return mascara_[i] == u'0'; }
  char16_t separador(std::size_t i) const { return mascara_[i] == u'/' ? separador_data_ : mascara_[i]; }
  std::u16string com_lacunas(char16_t lacuna) const;

  char16_t separador_data_;
  std::u16string mascara_;
  std::u16string digitos_;  // one per position: the digit, or 0 when blank
  // The digits as last set, while more than the mask shows; none once edited.
  std::optional<std::u16string> mantidos_;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t pulou_ = npos;  // where the caret landed when the last digit skipped a separator
};
