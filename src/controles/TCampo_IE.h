// The registration number's entry field, without any toolkit: the forms a
// state's numbers take, the one shown chosen from what is typed, and every
// edit a field makes (keys, a paste, erasing, a click), each answering where
// the caret goes. The window (TCampo_Mascarado), the page (the npm package's
// CampoMascarado) and any other face only show it and feed it their events,
// so that a state and a number typed or pasted give the same field on every
// face.
//
// Texts are UTF-16 and positions are indices into `Exibido()`, as the
// toolkits hold them (QString, JavaScript strings, Win32's WCHAR). A form is
// a mask (see TMascara): "0" a digit position, any other character shown in
// place ("/" as the system's date separator).
//
//   TCampo_IE campo;
//   campo.Definir_Estado(u"PE", ckie::Regras::vigentes);  // PE: 9 or 14 digits
//   campo.Mascara();                                       // u"0000000-00"
//   auto e = campo.Inserir(0, 0, u"0321418401");           // a tenth digit: the 14-digit form
//   campo.Exibido();                                       // u"03.2.141.8401___-_", e.cursor 13
//   e = campo.Colar(0, campo.Exibido().size(), u"18.1.001.0000004-99");  // 15 digits: refused,
//   e.recusou;                                             // the field as it was: beep
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CKIE.h"
#include "TMascara.h"

class TCampo_IE {
 public:
  struct Forma {
    std::u16string mascara;    // u"0000000-00"
    std::size_t digitos = 0;   // its digit positions
    char16_t letra = 0;        // the letter it begins with (SP's rural u'P'), or 0
    bool operator==(const Forma&) const = default;
  };

  // What an edit did.
  struct Edicao {
    std::size_t cursor = 0;  // where the caret goes
    bool mudou = false;      // a position was filled or blanked: the entry is the user's now
    bool recusou = false;    // something was refused: beep, once
  };

  explicit TCampo_IE(char16_t separador_data = u'/') : campo_(separador_data), separador_data_(separador_data) {}

  // ---- The forms ---------------------------------------------------------

  // One mask, whatever it is (the classic window's own, "0000" for a code it
  // does not know); the empty mask leaves the field plain (`Vazia`). The
  // digits stay, as `TMascara::Definir` keeps them.
  void Definir(std::u16string_view mascara);
  // The forms of the state `uf`, read as people write it (ckie::Ler_Estado:
  // "PE", "pernambuco", "26"), in the rules `regras`: the digits stay, in the
  // shortest form without a letter that holds them. Gives the state's index
  // in ckie::Estados; -1 for a text that is no state, the field unchanged.
  // The forms it already has change nothing.
  int Definir_Estado(std::u16string_view uf, ckie::Regras regras);
  // Blanks every position, then places `digitos` from the left, in the
  // shortest form of the kind shown that holds them.
  void Preencher(std::u16string_view digitos);

  // Shortest first; a lettered form after the plain ones of its length.
  const std::vector<Forma>& Formas() const { return formas_; }
  // The mask of the form shown.
  const std::u16string& Mascara() const { return campo_.Mascara(); }
  bool Vazia() const { return campo_.Vazia(); }

  // ---- What it shows -------------------------------------------------------

  // "_" in each blank digit position.
  std::u16string Exibido() const { return campo_.Exibido(); }
  // The field's text, as a check reads it: a space in each blank digit position.
  std::u16string Texto() const { return campo_.Texto(); }
  std::u16string Digitos() const { return campo_.Digitos(); }
  // Those shown, then those a shorter mask kept aside for a longer one.
  std::u16string Digitos_Mantidos() const { return campo_.Digitos_Mantidos(); }
  bool Completa() const { return campo_.Completa(); }
  std::optional<std::size_t> Primeira_Lacuna() const { return campo_.Primeira_Lacuna(); }
  // The first digit position from p on, or the end.
  std::size_t Proxima_Posicao(std::size_t p) const { return campo_.Proxima_Posicao(p); }
  // A text in the layout of one of its forms (the field's own text, blanks
  // as "_" or " "): a paste of it gives it back as it was.
  bool Proprio_Layout(std::u16string_view texto) const;

  // ---- Edits ---------------------------------------------------------------
  // Each takes the selection [de, ate) (de == ate: the caret alone).

  // Keys typed (or an input method's text) over the selection: each digit
  // fills the next digit position; the next separator moves past it; a
  // digit past the form shown, or a separator it lacks where a longer form
  // has it, takes that form; SP's "P" (either case) takes the rural form.
  // What is refused is dropped, the rest typed.
  Edicao Inserir(std::size_t de, std::size_t ate, std::u16string_view texto);
  // A paste over the selection, from the first blank position when the
  // caret lies past it. The field's own text, in any of its forms, comes back
  // as it was; any other text gives its digits (blanks, separators, words
  // and a spreadsheet's quotes only separate them), with SP's "P" when it
  // begins with one. A paste whose digits do not all fit is refused whole:
  // never cut to fit, the field as it was.
  Edicao Colar(std::size_t de, std::size_t ate, std::u16string_view texto);
  // Backspace (`antes`), Delete, or Cut of a selection: blanks the selection,
  // or the digit before or after the caret; the digits left take the
  // shortest form that holds them, each (and each hole among them) in the
  // digit position it had. Erasing the rural "P" leaves its form.
  Edicao Excluir(std::size_t de, std::size_t ate, bool antes);
  // Where a click (or the focus) at p puts the caret: on the first blank
  // position when p lies past it, so that what is typed or pasted leaves no
  // hole; elsewhere at p.
  std::size_t Clicar(std::size_t p) const;

  // One character at p, as `Inserir` types it; with `lacunas`, "_" and " "
  // blank a position as a digit fills it. The new caret, or nothing when
  // refused.
  std::optional<std::size_t> Digitar(std::size_t p, char16_t c, bool lacunas = false);

  // ckie::Ler_Estado of a UTF-16 text.
  static int Ler_Estado(std::u16string_view uf);

  // What a face's box says when it refuses to let a changed, incomplete
  // entry be left.
  static constexpr std::u16string_view Texto_Recusa = u"Invalid input value.  Use escape key to abandon changes.";

 private:
  const Forma& atual() const { return formas_[atual_]; }
  char16_t letra_de(char16_t c) const;
  std::size_t posicoes_antes(std::size_t cursor) const;
  std::size_t apos_digitos(std::size_t k) const;
  bool nada_depois(std::size_t cursor) const;
  std::u16string lugares() const;
  void mostrar_forma(std::size_t i);
  std::size_t reformar(std::size_t cursor, char16_t letra);
  std::optional<std::size_t> mais_longa(std::size_t cursor, char16_t c);
  std::optional<std::size_t> um(std::size_t cursor, char16_t c, bool lacunas, bool& mudou);

  TMascara campo_;                       // the form shown
  std::vector<Forma> formas_{Forma{}};   // never empty; one plain form of no mask at first
  std::size_t atual_ = 0;                // the form shown, in formas_
  char16_t separador_data_;
};
