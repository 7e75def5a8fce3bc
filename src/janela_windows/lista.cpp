#include "lista.h"

#include <commctrl.h>

#include "texto.h"

namespace {

constexpr UINT_PTR da_edicao = 1, da_caixa = 2;

// `texto` begins `item`, letter case ignored.
bool comeca(std::u16string_view item, std::u16string_view texto) {
  const auto maiuscula = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; };
  if (texto.size() > item.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (maiuscula(texto[i]) != maiuscula(item[i])) return false;
  return true;
}

}  // namespace

void TLista_Windows::Criar(HWND pai, int id, std::vector<std::u16string> itens, int escolhido) {
  itens_ = std::move(itens);
  caixa_ = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                             0, 0, 0, 0, pai, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  for (const std::u16string& item : itens_)
    ::SendMessageW(caixa_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ws(item).c_str()));
  COMBOBOXINFO partes{};
  partes.cbSize = sizeof partes;
  ::GetComboBoxInfo(caixa_, &partes);
  edicao_ = partes.hwndItem;
  lista_ = partes.hwndList;
  ::SendMessageW(caixa_, CB_SETMINVISIBLE, 10, 0);
  ::SendMessageW(caixa_, CB_SETCURSEL, static_cast<WPARAM>(escolhido), 0);
  atual_ = escolhido;
  ::SetWindowSubclass(edicao_, Procedimento, da_edicao, reinterpret_cast<DWORD_PTR>(this));
  ::SetWindowSubclass(caixa_, Procedimento, da_caixa, reinterpret_cast<DWORD_PTR>(this));
}

std::u16string TLista_Windows::Texto() const { return Texto_De(caixa_); }

// The list's own highlight on item `i`, the text as it is.
void TLista_Windows::marcar(int i) {
  ::SendMessageW(lista_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  if (i >= 0) ::SendMessageW(lista_, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
}

void TLista_Windows::Notificado(WORD codigo) {
  switch (codigo) {
    case CBN_SELCHANGE:  // picked, or reached with the arrow keys or the wheel
      // The edit part shows the item only once this returns.
      if (const int i = static_cast<int>(::SendMessageW(caixa_, CB_GETCURSEL, 0, 0)); i >= 0) {
        atual_ = i;
        if (Selecionado) Selecionado(itens_[static_cast<std::size_t>(i)]);
      }
      break;
    case CBN_DROPDOWN:  // so that what is typed into the open list replaces the text
      ::SendMessageW(edicao_, EM_SETSEL, 0, -1);
      break;
    case CBN_KILLFOCUS:
      mostrar_item();
      break;
  }
}

void TLista_Windows::mostrar_item() {
  if (!ler_) return;
  const std::u16string texto = Texto();
  if (const int i = ler_(texto); i >= 0 && texto != itens_[static_cast<std::size_t>(i)]) chegar(i, itens_[static_cast<std::size_t>(i)]);
}

void TLista_Windows::completar() {
  const std::u16string digitado = Texto();
  if (!digitado.empty()) {
    for (std::size_t i = 0; i < itens_.size(); ++i) {
      if (!comeca(itens_[i], digitado)) continue;
      chegar(static_cast<int>(i), digitado + itens_[i].substr(digitado.size()), static_cast<int>(digitado.size()));
      return;
    }
    // No item begins so: a name, a number, as read, the text as typed.
    if (const int i = ler_ ? ler_(digitado) : -1; i >= 0 && i != atual_) {
      chegar(i, digitado);
      return;
    }
  }
  // The list closed keeps its item, as the text it last showed chose it.
  if (!::SendMessageW(caixa_, CB_GETDROPPEDSTATE, 0, 0)) marcar(atual_);
}

// Item `i` reached by typing: the text `texto`, highlighted from `marcado` on
// (-1: none); `Selecionado` if it is another item.
void TLista_Windows::chegar(int i, const std::u16string& texto, int marcado) {
  const bool mudou = i != atual_;
  atual_ = i;
  ::SetWindowTextW(edicao_, ws(texto).c_str());
  marcar(i);
  const auto fim = static_cast<LPARAM>(texto.size());
  ::SendMessageW(edicao_, EM_SETSEL, marcado >= 0 ? static_cast<WPARAM>(marcado) : static_cast<WPARAM>(fim), fim);
  if (mudou && Selecionado) Selecionado(texto);
}

LRESULT CALLBACK TLista_Windows::Procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR dados) {
  auto* lista = reinterpret_cast<TLista_Windows*>(dados);
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(janela, Procedimento, id);
  if (id == da_caixa) {
    // Not the wheel of a list without the focus: it would change the state
    // under a pointer only passing by.
    if (msg == WM_MOUSEWHEEL && !lista->Contem(::GetFocus())) return 0;
    return ::DefSubclassProc(janela, msg, w, l);
  }
  // The edit part: each character typed is applied, then completed.
  if (msg == WM_CHAR && w >= 0x20 && w != 0x7F) {
    const LRESULT r = ::DefSubclassProc(janela, msg, w, l);
    lista->completar();
    return r;
  }
  return ::DefSubclassProc(janela, msg, w, l);
}
