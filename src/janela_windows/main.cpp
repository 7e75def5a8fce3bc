// validador-ie.exe: the window on Windows. --help, --version and a wrong
// option answer on the console of the one who started it (or into the file
// or pipe it was given), else in a box, as a program without a console of
// its own can.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "janela.h"
#include "opcoes.h"
#include "texto.h"
#include "utf8.h"

namespace {

std::wstring utf16(std::string_view utf8) {
  std::wstring w(utf8.size(), L'\0');
  w.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), static_cast<int>(w.size()))));
  return w;
}

int responder(std::string_view texto, bool erro) {
  const DWORD qual = erro ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  HANDLE h = ::GetStdHandle(qual);
  if (!h || h == INVALID_HANDLE_VALUE || ::GetFileType(h) == FILE_TYPE_UNKNOWN) {
    h = nullptr;
    if (::AttachConsole(ATTACH_PARENT_PROCESS))
      h = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  bool ok = false;
  DWORD modo = 0, escritos = 0;
  if (h && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &modo)) {
    const std::wstring w = utf16(texto);
    ok = ::WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &escritos, nullptr);
  } else if (h && h != INVALID_HANDLE_VALUE) {
    ok = ::WriteFile(h, texto.data(), static_cast<DWORD>(texto.size()), &escritos, nullptr) && escritos == texto.size();
  } else {
    ok = ::MessageBoxW(nullptr, utf16(texto).c_str(), L"Validador de IE", MB_OK | (erro ? MB_ICONERROR : MB_ICONINFORMATION));
  }
  return erro ? 2 : ok ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> argumentos;
  for (int i = 0; i < argc; ++i) argumentos.push_back(ckie::Utf8(u16(argv[i])));
  std::vector<char*> args;
  for (std::string& a : argumentos) args.push_back(a.data());
  const validador_ie::Opcoes opcoes = validador_ie::Ler_Opcoes(argc, args.data(), false, true);
  switch (opcoes.pedido) {
    case validador_ie::Opcoes::Pedido::ajuda:
      return responder(validador_ie::Ajuda("[--regras R]", "  -h, --help     mostra esta ajuda (também /?)", ""), false);
    case validador_ie::Opcoes::Pedido::versao: return responder(validador_ie::Versao(), false);
    case validador_ie::Opcoes::Pedido::erro: return responder(validador_ie::Mensagem_Erro(opcoes.erro), true);
    case validador_ie::Opcoes::Pedido::janela: break;
  }

  INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controles);
  TForm1 janela(opcoes.regras);
  if (!janela.Criar(SW_SHOWDEFAULT)) return 1;
  return janela.Executar();
}
