/* What validador-ie.exe shows, read from outside as Windows' own tools read
 * it (the window's controls by class and text, the boxes it opens), for
 * tests/windows/testar.sh, which drives the window with real input (xdotool).
 * One command a line on its input, one answer a line, in UTF-8:
 *   janela              waits for the window to be shown: "ok", or "nenhuma" after 20 s
 *   controles           each control: "classe|texto|x,y,largura,altura" (in the
 *                       window's client area), then "fim"
 *   telas               each control's rectangle on the screen, "classe|x,y,largura,altura"
 *   campo               the entry field: "texto|início,fim" of its selection
 *   lista               the state list's text
 *   aberta I            item I of the open list: "x,y" of its middle on the screen, or "fechada"
 *   foco                where the focus is: campo, botao, lista or the class
 *   caixa               waits for a box: "título|texto", or "nenhuma" after 10 s
 *   sem caixa           waits for none: "ok", or "aberta"
 *   copiar TEXTO        puts TEXTO on the clipboard: "ok"
 *   medir TEXTO         TEXTO's size in Tahoma at 8 points (11 pixels): "largura,altura"
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

enum { id_campo = 101, id_botao = 102, id_lista = 103 };

static HWND janela;

static void responder(const wchar_t* texto) {
  char utf8[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, texto, -1, utf8, sizeof utf8, NULL, NULL);
  if (n <= 0) strcpy(utf8, "?");
  printf("%s\n", utf8);
  fflush(stdout);
}

static HWND procurar_janela(void) { return FindWindowW(L"ValidadorDeIE", L"Validador de IE"); }

static BOOL CALLBACK uma_caixa(HWND h, LPARAM l) {
  wchar_t classe[16];
  if (IsWindowVisible(h) && GetClassNameW(h, classe, 16) && wcscmp(classe, L"#32770") == 0 && GetWindow(h, GW_OWNER) == janela) {
    *(HWND*)l = h;
    return FALSE;
  }
  return TRUE;
}

static HWND procurar_caixa(void) {
  HWND caixa = NULL;
  EnumWindows(uma_caixa, (LPARAM)&caixa);
  return caixa;
}

static BOOL CALLBACK uma_lista(HWND h, LPARAM l) {
  wchar_t classe[16];
  if (IsWindowVisible(h) && GetClassNameW(h, classe, 16) && wcscmp(classe, L"ComboLBox") == 0) {
    *(HWND*)l = h;
    return FALSE;
  }
  return TRUE;
}

static HWND controle(int id) { return GetDlgItem(janela, id); }

/* Another program's control: its text by the message (GetWindowText reads
 * only the title it was made with). */
static void texto_de(HWND h, wchar_t* saida, int n) {
  saida[0] = L'\0';
  SendMessageTimeoutW(h, WM_GETTEXT, (WPARAM)n, (LPARAM)saida, SMTO_ABORTIFHUNG, 5000, NULL);
}

static void papel(HWND h, wchar_t* saida, size_t n) {
  if (!h) {
    wcsncpy(saida, L"nenhum", n);
    return;
  }
  if (h == controle(id_campo)) {
    wcsncpy(saida, L"campo", n);
  } else if (h == controle(id_botao)) {
    wcsncpy(saida, L"botao", n);
  } else if (h == controle(id_lista) || GetParent(h) == controle(id_lista)) {
    wcsncpy(saida, L"lista", n);
  } else {
    GetClassNameW(h, saida, (int)n);
  }
}

static BOOL CALLBACK um_controle(HWND h, LPARAM telas) {
  if (GetParent(h) != janela) return TRUE;
  wchar_t classe[32], texto[256], linha[512];
  RECT r;
  GetClassNameW(h, classe, 32);
  texto_de(h, texto, 256);
  GetWindowRect(h, &r);
  if (telas) {
    swprintf(linha, 512, L"%ls|%ld,%ld,%ld,%ld", classe, r.left, r.top, r.right - r.left, r.bottom - r.top);
  } else {
    POINT p = {r.left, r.top};
    ScreenToClient(janela, &p);
    swprintf(linha, 512, L"%ls|%ls|%ld,%ld,%ld,%ld", classe, texto, p.x, p.y, r.right - r.left, r.bottom - r.top);
  }
  responder(linha);
  return TRUE;
}

static void copiar(const wchar_t* texto) {
  HWND dono = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
  size_t n = (wcslen(texto) + 1) * sizeof(wchar_t);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(g), texto, n);
  GlobalUnlock(g);
  if (OpenClipboard(dono)) {
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
    responder(L"ok");
  } else {
    responder(L"erro");
  }
}

int main(void) {
  char linha_utf8[2048];
  /* Rectangles in the screen's pixels, as xdotool clicks them. */
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  while (fgets(linha_utf8, sizeof linha_utf8, stdin)) {
    wchar_t linha[2048], saida[1024];
    linha_utf8[strcspn(linha_utf8, "\r\n")] = '\0';
    MultiByteToWideChar(CP_UTF8, 0, linha_utf8, -1, linha, 2048);
    if (wcscmp(linha, L"janela") == 0) {
      janela = NULL;
      for (int i = 0; i < 400 && !((janela = procurar_janela()) && IsWindowVisible(janela)); ++i) Sleep(50);
      if (janela && !IsWindowVisible(janela)) janela = NULL;
      responder(janela ? L"ok" : L"nenhuma");
      continue;
    }
    janela = procurar_janela();
    if (!janela && wcsncmp(linha, L"medir ", 6) != 0) {
      responder(L"sem janela");
    } else if (wcscmp(linha, L"controles") == 0 || wcscmp(linha, L"telas") == 0) {
      EnumChildWindows(janela, um_controle, linha[0] == L't');
      responder(L"fim");
    } else if (wcscmp(linha, L"campo") == 0) {
      wchar_t texto[256];
      texto_de(controle(id_campo), texto, 256);
      DWORD s = (DWORD)SendMessageW(controle(id_campo), EM_GETSEL, 0, 0);
      swprintf(saida, 1024, L"%ls|%u,%u", texto, LOWORD(s), HIWORD(s));
      responder(saida);
    } else if (wcscmp(linha, L"lista") == 0) {
      texto_de(controle(id_lista), saida, 1024);
      responder(saida);
    } else if (wcsncmp(linha, L"aberta ", 7) == 0) {
      /* The open list: a visible ComboLBox of the window's thread. */
      HWND aberta = NULL;
      EnumThreadWindows(GetWindowThreadProcessId(janela, NULL), uma_lista, (LPARAM)&aberta);
      if (!aberta) {
        responder(L"fechada");
        continue;
      }
      int item = _wtoi(linha + 7), topo = (int)SendMessageW(aberta, LB_GETTOPINDEX, 0, 0);
      int altura = (int)SendMessageW(aberta, LB_GETITEMHEIGHT, 0, 0);
      POINT p = {0, 0};
      ClientToScreen(aberta, &p);
      swprintf(saida, 1024, L"%ld,%ld", p.x + 12, p.y + (item - topo) * altura + altura / 2);
      responder(saida);
    } else if (wcscmp(linha, L"foco") == 0) {
      GUITHREADINFO g;
      memset(&g, 0, sizeof g);
      g.cbSize = sizeof g;
      GetGUIThreadInfo(GetWindowThreadProcessId(janela, NULL), &g);
      papel(g.hwndFocus, saida, 1024);
      responder(saida);
    } else if (wcscmp(linha, L"caixa") == 0) {
      HWND caixa = NULL;
      for (int i = 0; i < 200 && !(caixa = procurar_caixa()); ++i) Sleep(50);
      if (!caixa) {
        responder(L"nenhuma");
        continue;
      }
      wchar_t titulo[256], texto[512];
      GetWindowTextW(caixa, titulo, 256);
      GetDlgItemTextW(caixa, 0xFFFF, texto, 512);  /* the message box's text */
      swprintf(saida, 1024, L"%ls|%ls", titulo, texto);
      responder(saida);
    } else if (wcscmp(linha, L"sem caixa") == 0) {
      int i = 0;
      for (; i < 200 && procurar_caixa(); ++i) Sleep(50);
      responder(i < 200 ? L"ok" : L"aberta");
    } else if (wcsncmp(linha, L"copiar ", 7) == 0) {
      copiar(linha + 7);
    } else if (wcsncmp(linha, L"medir ", 6) == 0) {
      HDC dc = GetDC(NULL);
      HFONT tahoma = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
      HGDIOBJ antes = SelectObject(dc, tahoma);
      SIZE t;
      GetTextExtentPoint32W(dc, linha + 6, (int)wcslen(linha + 6), &t);
      SelectObject(dc, antes);
      DeleteObject(tahoma);
      ReleaseDC(NULL, dc);
      swprintf(saida, 1024, L"%ld,%ld", t.cx, t.cy);
      responder(saida);
    } else {
      responder(L"?");
    }
  }
  return 0;
}
