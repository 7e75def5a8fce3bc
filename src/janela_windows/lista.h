// The state list on Windows: a COMBOBOX of style CBS_DROPDOWN whose edit
// part completes as one types, as TCaixa_Combinada does in Qt: the typed
// text, then the rest of the first item it begins (letter case ignored), that
// rest highlighted and the typed case kept ("s" gives "sC"). `Selecionado`
// runs whenever an item is picked, reached with the arrow keys or the wheel,
// or reached by typing, the list open or closed, with the list's text; typing
// never adds an item. Opening the list highlights the text. The wheel
// changes nothing while the list lacks the focus.
//
// Given a reading (`Ler_Com`), it also picks the item a text that begins
// none names ("pernambuco", "35" read as PE and SP), and shows that item's
// own text when the focus leaves it or Enter is pressed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TLista_Windows {
 public:
  void Criar(HWND pai, int id, std::vector<std::u16string> itens, int escolhido);
  HWND Janela() const { return caixa_; }
  bool Contem(HWND h) const { return h && (h == caixa_ || ::IsChild(caixa_, h)); }
  std::u16string Texto() const;
  // The item that a text names, or -1.
  void Ler_Com(std::function<int(std::u16string_view)> ler) { ler_ = std::move(ler); }
  std::function<void(std::u16string_view texto)> Selecionado;

  // The list's notifications, from its parent's WM_COMMAND.
  void Notificado(WORD codigo);
  // Enter, the list closed.
  void Enter() { mostrar_item(); }

 private:
  static LRESULT CALLBACK Procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR dados);
  void completar();
  void chegar(int i, const std::u16string& texto, int marcado = -1);
  void mostrar_item();
  void marcar(int i);

  HWND caixa_ = nullptr, edicao_ = nullptr, lista_ = nullptr;
  std::vector<std::u16string> itens_;
  int atual_ = -1;  // the item chosen, whatever the text shows
  std::function<int(std::u16string_view)> ler_;
};
