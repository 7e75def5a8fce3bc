#include "janela.h"

#include <commctrl.h>

#include <tuple>
#include <vector>

#include "caixa.h"
#include "separador_data.h"
#include "texto.h"

namespace {

constexpr int id_campo = 101, id_botao = 102, id_lista = 103;
constexpr wchar_t classe[] = L"ValidadorDeIE";
constexpr DWORD estilo = WS_OVERLAPPEDWINDOW;  // sizeable, with system menu, minimise and maximise

// The calls for each monitor's pixels per inch (Windows 10, 1607 on) where
// there are; before them, the system's.
template <class Funcao>
Funcao* da_user32(const char* nome) {
  return reinterpret_cast<Funcao*>(reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), nome)));
}
UINT dpi_de(HWND janela) {
  static const auto dpi_da_janela = da_user32<UINT WINAPI(HWND)>("GetDpiForWindow");
  if (dpi_da_janela) return dpi_da_janela(janela);
  const HDC dc = ::GetDC(janela);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(janela, dc);
  return static_cast<UINT>(dpi);
}
void ajustar(RECT* r, UINT dpi) {
  static const auto ajustar_para = da_user32<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (ajustar_para)
    ajustar_para(r, estilo, FALSE, 0, dpi);
  else
    ::AdjustWindowRectEx(r, estilo, FALSE, 0);
}

HWND rotulo(HWND pai, const wchar_t* texto) {
  return ::CreateWindowExW(0, L"STATIC", texto, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, pai, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TForm1::TForm1(ckie::Regras regras) : MaskEdit1(Separador_Data()) { CKIE1.regras = regras; }

bool TForm1::Criar(int mostrar) {
  const HINSTANCE programa = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = Procedimento;
  c.hInstance = programa;
  c.hIcon = static_cast<HICON>(::LoadImageW(programa, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  c.hIconSm = static_cast<HICON>(::LoadImageW(programa, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                              ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  c.lpszClassName = classe;
  if (!::RegisterClassExW(&c)) return false;
  // Where the system places a new window; its size once its monitor is known.
  if (!::CreateWindowExW(0, classe, L"Validador de IE", estilo, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, programa, this))
    return false;
  ::ShowWindow(janela_, mostrar);
  ::UpdateWindow(janela_);
  return true;
}

void TForm1::criar_controles() {
  // In tab order; each label just before its control, which assistive
  // tools read as the control's name.
  Label1 = rotulo(janela_, L"Inscrição estadual");
  MaskEdit1.Criar(janela_, id_campo);
  Button1 = ::CreateWindowExW(0, L"BUTTON", L"Checar", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, 0, 0,
                              0, janela_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_botao)),
                              ::GetModuleHandleW(nullptr), nullptr);
  Label2 = rotulo(janela_, L"Estado");
  std::vector<std::u16string> estados;
  for (std::string_view uf : ckie::Estados) estados.emplace_back(uf.begin(), uf.end());
  ComboBox1.Criar(janela_, id_lista, std::move(estados), 16);  // PE
  if (CKIE1.regras != ckie::Regras::classicas) ComboBox1.Ler_Com(TCampo_IE::Ler_Estado);  // items in Estados' order
  ComboBox1.Selecionado = [this](std::u16string_view texto) { Ativar(texto); };
}

// Places as designed at 96 pixels per inch, in Tahoma at 8 points (11
// pixels there); the labels size themselves.
void TForm1::dispor() {
  const HFONT antiga = fonte_;
  fonte_ = ::CreateFontW(-::MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  for (HWND c : {Label1, MaskEdit1.Janela(), Button1, Label2, ComboBox1.Janela()})
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fonte_), FALSE);
  if (antiga) ::DeleteObject(antiga);

  const HDC dc = ::GetDC(janela_);
  const HGDIOBJ antes = ::SelectObject(dc, fonte_);
  for (const auto& [r, x, y] : {std::tuple{Label1, 8, 8}, std::tuple{Label2, 191, 8}}) {
    const std::wstring texto = ws(Texto_De(r));
    SIZE t{};
    ::GetTextExtentPoint32W(dc, texto.c_str(), static_cast<int>(texto.size()), &t);
    ::SetWindowPos(r, nullptr, px(x), px(y), t.cx, t.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SelectObject(dc, antes);
  ::ReleaseDC(janela_, dc);
  ::SetWindowPos(MaskEdit1.Janela(), nullptr, px(8), px(24), px(177), px(21), SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(Button1, nullptr, px(247), px(22), px(75), px(25), SWP_NOZORDER | SWP_NOACTIVATE);
  // A drop-down's height holds its open list; its own is set by its font:
  // made 21 pixels, as designed, by the height of its text part.
  const HWND lista = ComboBox1.Janela();
  ::SetWindowPos(lista, nullptr, px(191), px(24), px(50), px(21) + px(13) * 10, SWP_NOZORDER | SWP_NOACTIVATE);
  const auto altura = [lista] {
    RECT r;
    ::GetWindowRect(lista, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  if (altura() != px(21)) {
    // The text part's height as the list sets it, which may differ from
    // the height it reads by its padding, then the one that gives 21.
    const auto texto = static_cast<int>(::SendMessageW(lista, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    ::SendMessageW(lista, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), texto);
    ::SendMessageW(lista, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), texto + px(21) - altura());
  }
  ::InvalidateRect(janela_, nullptr, TRUE);
}

void TForm1::Ativar(std::u16string_view texto) {
  if (CKIE1.regras == ckie::Regras::classicas)
    MaskEdit1.setEditMask(CKIE1.Mascara_Inscricao(texto));
  else
    MaskEdit1.setEstado(texto, ckie::Regras::vigentes);
}

void TForm1::Button1Click() {
  CKIE1.DIE = MaskEdit1.Text();
  CKIE1.DUF = ComboBox1.Texto();
  const TConferencia::Textos t = TConferencia::Textos_De(CKIE1.Julgar());
  Caixa(janela_, t.titulo, t.texto, t.erro);
  CKIE1.Encerrar();
}

// The keys and clicks that move the focus, seen before any control: what
// would take it from a changed, incomplete entry (Tab, a click on the button
// or the list) is refused there, and has no further effect. Tab and
// Shift+Tab go through the controls in tab order, highlighting the text they
// come to; Enter presses the focused button, as Space does, and in the
// closed list shows the state read.
bool TForm1::filtrar(const MSG& m) {
  if (!janela_ || (m.hwnd != janela_ && !::IsChild(janela_, m.hwnd))) return false;
  const HWND foco = ::GetFocus();
  const bool recusa = foco == MaskEdit1.Janela() && MaskEdit1.Incompleta();
  switch (m.message) {
    case WM_KEYDOWN:
      if (m.wParam == VK_TAB) {
        if (recusa) {
          MaskEdit1.Recusar();
          return true;
        }
        HWND atual = foco;
        while (atual && ::GetParent(atual) != janela_) atual = ::GetParent(atual);
        if (const HWND proximo = ::GetNextDlgTabItem(janela_, atual, ::GetKeyState(VK_SHIFT) < 0)) {
          ::SetFocus(proximo);
          if (proximo == MaskEdit1.Janela()) ::SendMessageW(proximo, EM_SETSEL, 0, -1);
          if (proximo == ComboBox1.Janela()) ::SendMessageW(proximo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        }
        return true;
      }
      if (m.wParam == VK_RETURN && foco == Button1) {
        ::SendMessageW(Button1, BM_CLICK, 0, 0);
        return true;
      }
      if (m.wParam == VK_RETURN && ComboBox1.Contem(foco) &&
          !::SendMessageW(ComboBox1.Janela(), CB_GETDROPPEDSTATE, 0, 0)) {
        ComboBox1.Enter();
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      if (recusa && (m.hwnd == Button1 || ComboBox1.Contem(m.hwnd))) {
        MaskEdit1.Recusar();
        return true;
      }
      return false;
    default:
      return false;
  }
}

int TForm1::Executar() {
  MSG m;
  BOOL r;
  while ((r = ::GetMessageW(&m, nullptr, 0, 0)) != 0) {
    if (r == -1) return 1;
    if (filtrar(m)) continue;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

LRESULT CALLBACK TForm1::Procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    form->janela_ = janela;
    ::SetWindowLongPtrW(janela, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(janela, GWLP_USERDATA));
  return form ? form->tratar(msg, w, l) : ::DefWindowProcW(janela, msg, w, l);
}

LRESULT TForm1::tratar(UINT msg, WPARAM w, LPARAM l) {
  const HWND janela = janela_;
  switch (msg) {
    case WM_CREATE: {
      dpi_ = dpi_de(janela_);
      criar_controles();
      dispor();
      RECT r{0, 0, px(330), px(62)};
      ajustar(&r, dpi_);
      ::SetWindowPos(janela_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Ativar(ComboBox1.Texto());  // before the window is shown: the field of PE
      return 0;
    }
    case WM_DPICHANGED: {  // moved to a monitor of other pixels per inch
      dpi_ = HIWORD(w);
      dispor();
      const auto* r = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(janela_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ACTIVATE:
      // Back to the control that had the focus; the entry field at first.
      if (LOWORD(w) == WA_INACTIVE) {
        if (const HWND f = ::GetFocus(); f && ::IsChild(janela_, f)) foco_ = f;
      } else if (!HIWORD(w)) {  // not minimised
        ::SetFocus(foco_ && ::IsWindow(foco_) ? foco_ : MaskEdit1.Janela());
      }
      return 0;
    case WM_COMMAND: {
      const auto de = reinterpret_cast<HWND>(l);
      if (de == Button1 && HIWORD(w) == BN_CLICKED)
        Button1Click();
      else if (de == ComboBox1.Janela())
        ComboBox1.Notificado(HIWORD(w));
      else if (de == MaskEdit1.Janela() && HIWORD(w) == EN_CHANGE)
        MaskEdit1.Mudou();
      return 0;  // IDOK and IDCANCEL of Enter and Escape elsewhere: nothing
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      if (fonte_) ::DeleteObject(fonte_);
      fonte_ = nullptr;
      ::SetWindowLongPtrW(janela_, GWLP_USERDATA, 0);
      janela_ = nullptr;
      break;
  }
  return ::DefWindowProcW(janela, msg, w, l);
}
