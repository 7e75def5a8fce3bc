// validador-ie.exe's window: the Qt window's (src/validar) on Windows, in
// Win32 over the same field model (TCampo_IE) and the same check
// (TConferencia): an entry field shaped to the chosen state's layout, the list
// of the 27 states, and "Checar". In the rules in force (the default) the
// field takes every form of the state's numbers and the list reads a state
// as people write it; in the classic rules it is the window as it always was.
// Laid out at 96 pixels per inch and scaled to each monitor's.
#pragma once

#include <windows.h>

#include <string_view>

#include "CKIE.h"
#include "campo.h"
#include "conferencia.h"
#include "lista.h"

class TForm1 {
 public:
  explicit TForm1(ckie::Regras regras);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  // Makes the window and shows it (`mostrar`: SW_SHOWDEFAULT ...).
  bool Criar(int mostrar);
  // The message loop, until the window is closed: the program's status.
  int Executar();

  // Hands the entry and the state to CKIE1 and shows its verdict.
  void Button1Click();
  // Shapes the entry field for the state `texto` the list shows: in force,
  // its forms (a text that is no state leaves the field as it is); classic,
  // the mask CKIE1 gives.
  void Ativar(std::u16string_view texto);

 private:
  static LRESULT CALLBACK Procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l);
  LRESULT tratar(UINT msg, WPARAM w, LPARAM l);
  void criar_controles();
  void dispor();
  bool filtrar(const MSG& m);
  int px(int pixels_a_96) const { return ::MulDiv(pixels_a_96, static_cast<int>(dpi_), 96); }

  HWND janela_ = nullptr;
  HWND Label1 = nullptr;
  TCampo_Windows MaskEdit1;
  HWND Button1 = nullptr;
  HWND Label2 = nullptr;
  TLista_Windows ComboBox1;
  TConferencia CKIE1;
  HFONT fonte_ = nullptr;
  UINT dpi_ = 96;
  HWND foco_ = nullptr;  // the control that had the focus when the window was left
};
