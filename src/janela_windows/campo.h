// The registration number's entry field on Windows: an EDIT subclassed over
// the model TCampo_IE, as TCampo_Mascarado is over it in Qt. It shows the
// model and feeds it every key, paste, erase and click; a changed entry with
// a blank position is refused when the focus would leave it or Enter is
// pressed; Escape brings back what it held when it last got the focus or
// was last set. An empty mask leaves it a plain EDIT.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "CKIE.h"
#include "TCampo_IE.h"

class TCampo_Windows {
 public:
  explicit TCampo_Windows(char16_t separador_data) : modelo_(separador_data), guardado_(modelo_) {}
  void Criar(HWND pai, int id);
  HWND Janela() const { return janela_; }

  // A new mask re-flows the digits and counts as set by the program.
  void setEditMask(std::u16string_view mascara);
  // The forms of the state `uf` (as people write it) in `regras`, in the
  // same way; false for a text that is no state, the field unchanged.
  bool setEstado(std::u16string_view uf, ckie::Regras regras);
  // Separators, digits, and a space for each blank digit position.
  std::u16string Text() const;
  // Changed, with a digit position still blank: leaving would be refused.
  bool Incompleta() const { return alterado_ && !modelo_.Vazia() && !modelo_.Completa(); }
  // Refuses an incomplete entry: the error box (captioned with the window's
  // title), the focus kept, the caret at the first blank. True when the
  // entry may be left.
  bool ValidateEdit();
  void Recusar();
  // The EDIT's text changed: by the user in a plain field; in a masked one,
  // by a road that bypassed the model, which is shown again.
  void Mudou();

 private:
  static LRESULT CALLBACK Procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR dados);
  LRESULT tratar(UINT msg, WPARAM w, LPARAM l);
  template <class Definir>
  void reformar(Definir definir);
  void editar(TCampo_IE::Edicao e);
  void colar();
  void menu(LPARAM onde);
  void mostrar(std::size_t cursor);
  void mostrar_ou(const std::u16string& livre);
  void guardar();
  void restaurar();
  std::size_t cursor() const;

  HWND janela_ = nullptr;
  TCampo_IE modelo_;
  TCampo_IE guardado_;
  std::u16string guardado_livre_;  // the text kept for Escape when unmasked
  bool alterado_ = false;
  bool retomando_ = false;  // taking the focus back after a refusal: no new visit
  bool mostrando_ = false;  // the field setting its own text
};
