#include "caixa.h"

#include <vector>

#include "conferencia.h"
#include "texto.h"

namespace {

HHOOK gancho = nullptr;

bool e_caixa(HWND janela) {
  wchar_t classe[8];
  return ::GetClassNameW(janela, classe, 8) && std::wstring_view(classe) == L"#32770";  // a dialog's
}

// Placed when the box is first activated: made and sized, not yet drawn.
LRESULT CALLBACK Ao_Ativar(int codigo, WPARAM w, LPARAM l) {
  if (codigo == HCBT_ACTIVATE && gancho && e_caixa(reinterpret_cast<HWND>(w))) {
    const HWND caixa = reinterpret_cast<HWND>(w);
    ::UnhookWindowsHookEx(gancho);
    gancho = nullptr;
    RECT moldura;
    ::GetWindowRect(caixa, &moldura);
    MONITORINFO tela{};
    tela.cbSize = sizeof tela;
    ::GetMonitorInfoW(::MonitorFromWindow(::GetWindow(caixa, GW_OWNER) ? ::GetWindow(caixa, GW_OWNER) : caixa,
                                          MONITOR_DEFAULTTONEAREST),
                      &tela);
    std::vector<TConferencia::Retangulo> botoes;
    for (HWND b = ::GetWindow(caixa, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT)) {
      wchar_t classe[16];
      if (::GetClassNameW(b, classe, 16) == 0 || std::wstring_view(classe) != L"Button") continue;
      RECT r;
      ::GetWindowRect(b, &r);
      botoes.push_back({r.left - moldura.left, r.top - moldura.top, r.right - r.left, r.bottom - r.top});
    }
    POINT ponteiro;
    ::GetCursorPos(&ponteiro);
    const RECT& a = tela.rcWork;
    const TConferencia::Ponto canto = TConferencia::Canto_Da_Caixa(
        {a.left, a.top, a.right - a.left, a.bottom - a.top}, moldura.right - moldura.left,
        moldura.bottom - moldura.top, botoes, {ponteiro.x, ponteiro.y});
    ::SetWindowPos(caixa, nullptr, canto.x, canto.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return ::CallNextHookEx(nullptr, codigo, w, l);
}

}  // namespace

void Caixa(HWND dono, std::u16string_view titulo, std::u16string_view texto, bool erro) {
  gancho = ::SetWindowsHookExW(WH_CBT, Ao_Ativar, nullptr, ::GetCurrentThreadId());
  ::MessageBoxW(dono, ws(texto).c_str(), ws(titulo).c_str(), MB_OK | (erro ? MB_ICONERROR : MB_ICONINFORMATION));
  if (gancho) ::UnhookWindowsHookEx(gancho);
  gancho = nullptr;
}
