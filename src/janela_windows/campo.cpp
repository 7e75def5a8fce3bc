#include "campo.h"

#include <commctrl.h>
#include <windowsx.h>

#include "caixa.h"
#include "texto.h"
#include "utf8.h"

namespace {

constexpr UINT recusar_depois = WM_APP + 1;  // a refusal once the focus has gone
constexpr UINT_PTR subclasse = 1;

struct Trecho {
  std::size_t de, ate;
};
// The selection, or the caret alone.
Trecho trecho(HWND campo) {
  DWORD de = 0, ate = 0;
  ::SendMessageW(campo, EM_GETSEL, reinterpret_cast<WPARAM>(&de), reinterpret_cast<LPARAM>(&ate));
  return {de, ate};
}

std::u16string area_de_transferencia(HWND dono) {
  std::u16string texto;
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(dono)) return texto;
  if (const HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(::GlobalLock(h))) {
      texto = p;
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  return texto;
}

// The digits of a plain field's text, for the mask it is given.
std::u16string digitos_de(std::u16string_view texto) {
  const std::string d = ckie::Somente_Digitos(ckie::Utf8(texto));
  return {d.begin(), d.end()};
}

}  // namespace

void TCampo_Windows::Criar(HWND pai, int id) {
  janela_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
                              0, 0, 0, 0, pai, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowSubclass(janela_, Procedimento, subclasse, reinterpret_cast<DWORD_PTR>(this));
}

template <class Definir>
void TCampo_Windows::reformar(Definir definir) {
  // The model keeps the digits a shorter mask cannot show; a plain field
  // holds them all in its text.
  const std::u16string digitos = modelo_.Vazia() ? digitos_de(Texto_De(janela_)) : modelo_.Digitos_Mantidos();
  definir();
  modelo_.Preencher(digitos);
  mostrar_ou(digitos);
  alterado_ = false;
  guardar();
}

void TCampo_Windows::setEditMask(std::u16string_view mascara) {
  if (modelo_.Vazia() && mascara.empty()) {  // a plain field stays as it is
    alterado_ = false;
    guardar();
    return;
  }
  reformar([&] { modelo_.Definir(mascara); });
}

bool TCampo_Windows::setEstado(std::u16string_view uf, ckie::Regras regras) {
  if (TCampo_IE::Ler_Estado(uf) < 0) return false;
  reformar([&] { modelo_.Definir_Estado(uf, regras); });
  return true;
}

std::u16string TCampo_Windows::Text() const { return modelo_.Vazia() ? Texto_De(janela_) : modelo_.Texto(); }

void TCampo_Windows::mostrar(std::size_t cursor) {
  mostrando_ = true;
  ::SetWindowTextW(janela_, ws(modelo_.Exibido()).c_str());
  mostrando_ = false;
  ::SendMessageW(janela_, EM_SETSEL, cursor, cursor);
}

// The model from its first digit position; a plain field shows `livre`.
void TCampo_Windows::mostrar_ou(const std::u16string& livre) {
  if (!modelo_.Vazia()) return mostrar(modelo_.Proxima_Posicao(0));
  mostrando_ = true;
  ::SetWindowTextW(janela_, ws(livre).c_str());
  mostrando_ = false;
}

void TCampo_Windows::guardar() {
  guardado_ = modelo_;
  guardado_livre_ = Texto_De(janela_);
}

void TCampo_Windows::restaurar() {
  modelo_ = guardado_;
  mostrar_ou(guardado_livre_);
  alterado_ = false;
}

void TCampo_Windows::Mudou() {
  if (mostrando_) return;
  if (modelo_.Vazia())
    alterado_ = true;
  else if (Texto_De(janela_) != modelo_.Exibido())
    mostrar(trecho(janela_).ate);
}

bool TCampo_Windows::ValidateEdit() {
  if (!Incompleta()) return true;
  Recusar();
  return false;
}

void TCampo_Windows::Recusar() {
  const HWND janela = ::GetAncestor(janela_, GA_ROOT);
  const auto voltar = [this] {
    retomando_ = true;
    ::SetFocus(janela_);
    retomando_ = false;
  };
  voltar();
  // The error box sounds the system's beep as it opens.
  Caixa(janela, Texto_De(janela), TCampo_IE::Texto_Recusa, true);
  voltar();
  if (const auto lacuna = modelo_.Primeira_Lacuna()) ::SendMessageW(janela_, EM_SETSEL, *lacuna, *lacuna);
}

void TCampo_Windows::editar(TCampo_IE::Edicao e) {
  if (e.recusou) ::MessageBeep(MB_OK);  // once, however much was refused
  if (e.mudou) alterado_ = true;
  if (e.recusou && !e.mudou && Texto_De(janela_) == modelo_.Exibido()) return;  // nothing changed: the selection stays
  mostrar(e.cursor);
}

void TCampo_Windows::colar() {
  const Trecho t = trecho(janela_);
  editar(modelo_.Colar(t.de, t.ate, area_de_transferencia(janela_)));
}

void TCampo_Windows::menu(LPARAM onde) {
  if (::GetFocus() != janela_) ::SetFocus(janela_);
  POINT p{GET_X_LPARAM(onde), GET_Y_LPARAM(onde)};
  if (onde == -1) {  // from the keyboard: at the caret
    const LRESULT c = ::SendMessageW(janela_, EM_POSFROMCHAR, trecho(janela_).ate, 0);
    p = {GET_X_LPARAM(c), GET_Y_LPARAM(c)};
    ::ClientToScreen(janela_, &p);
  }
  const Trecho t = trecho(janela_);
  const HMENU m = ::CreatePopupMenu();
  enum : UINT { copiar = 1, colar_, tudo };
  ::AppendMenuW(m, MF_STRING | (t.de == t.ate ? MF_GRAYED : 0), copiar, L"Copiar");
  ::AppendMenuW(m, MF_STRING | (::IsClipboardFormatAvailable(CF_UNICODETEXT) ? 0 : MF_GRAYED), colar_, L"Colar");
  ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(m, MF_STRING, tudo, L"Selecionar tudo");
  const UINT escolha = static_cast<UINT>(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, janela_, nullptr));
  ::DestroyMenu(m);
  if (escolha == copiar) ::SendMessageW(janela_, WM_COPY, 0, 0);
  if (escolha == colar_) ::SendMessageW(janela_, WM_PASTE, 0, 0);
  if (escolha == tudo) ::SendMessageW(janela_, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK TCampo_Windows::Procedimento(HWND, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR dados) {
  return reinterpret_cast<TCampo_Windows*>(dados)->tratar(msg, w, l);
}

LRESULT TCampo_Windows::tratar(UINT msg, WPARAM w, LPARAM l) {
  const bool livre = modelo_.Vazia();
  switch (msg) {
    case WM_KEYDOWN:
      if (w == VK_ESCAPE) {
        restaurar();
        return 0;
      }
      if (w == VK_RETURN) {
        ValidateEdit();
        return 0;
      }
      if (livre) break;
      if (w == VK_DELETE) {
        if (::GetKeyState(VK_SHIFT) < 0) {
          ::SendMessageW(janela_, WM_CUT, 0, 0);
        } else {
          const Trecho t = trecho(janela_);
          editar(modelo_.Excluir(t.de, t.ate, false));
        }
        return 0;
      }
      if (w == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
        colar();
        return 0;
      }
      break;
    case WM_CHAR:
    case WM_IME_CHAR: {
      if (w == VK_RETURN || w == VK_ESCAPE) return 0;  // done at WM_KEYDOWN
      if (livre) break;
      const Trecho t = trecho(janela_);
      if (w == VK_BACK || w == 0x7F) {  // Backspace, Ctrl+Backspace
        editar(modelo_.Excluir(t.de, t.ate, true));
        return 0;
      }
      // Ctrl+A, C, V, X, Z are the EDIT's, which sends what they do (WM_PASTE ...).
      if (w < 0x20) break;
      editar(modelo_.Inserir(t.de, t.ate, std::u16string(1, static_cast<char16_t>(w))));
      return 0;
    }
    case WM_PASTE:
      if (livre) break;
      colar();
      return 0;
    case WM_CUT: {
      if (livre) break;
      ::DefSubclassProc(janela_, WM_COPY, 0, 0);
      const Trecho t = trecho(janela_);
      editar(modelo_.Excluir(t.de, t.ate, false));
      return 0;
    }
    case WM_CLEAR: {
      if (livre) break;
      const Trecho t = trecho(janela_);
      editar(modelo_.Excluir(t.de, t.ate, false));
      return 0;
    }
    case WM_UNDO:
    case EM_UNDO:
      if (livre) break;
      return 0;  // no history in a masked field
    case WM_LBUTTONUP: {
      const LRESULT r = ::DefSubclassProc(janela_, msg, w, l);
      // A click past the first blank position: typing or pasting begins there.
      if (const Trecho t = trecho(janela_); !livre && t.de == t.ate) {
        const std::size_t p = modelo_.Clicar(t.de);
        ::SendMessageW(janela_, EM_SETSEL, p, p);
      }
      return r;
    }
    case WM_SETFOCUS: {
      // A new visit comes from another control of the window; coming back
      // from a box, another window or a refusal is none.
      const auto antes = reinterpret_cast<HWND>(w);
      if (!retomando_ && antes && ::IsChild(::GetAncestor(janela_, GA_ROOT), antes)) guardar();
      break;
    }
    case WM_KILLFOCUS: {
      // A road out that the window did not stop before the focus moved is
      // refused once taken: the focus comes back with the box.
      const auto novo = reinterpret_cast<HWND>(w);
      if (Incompleta() && novo && ::IsChild(::GetAncestor(janela_, GA_ROOT), novo) && ::IsWindowVisible(janela_))
        ::PostMessageW(janela_, recusar_depois, 0, 0);
      break;
    }
    case recusar_depois:
      if (Incompleta()) Recusar();
      return 0;
    case WM_CONTEXTMENU:
      menu(l);
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(janela_, Procedimento, subclasse);
      break;
  }
  return ::DefSubclassProc(janela_, msg, w, l);
}
