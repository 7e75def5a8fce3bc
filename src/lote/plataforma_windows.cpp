// The system layer on Windows: handles under the C runtime's descriptors,
// the console's events for signals, events for waking a waiting reader.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "plataforma.h"

namespace ckie::plataforma {

namespace {

HANDLE Manipulador(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool Console(HANDLE h) {
  DWORD modo;
  return ::GetConsoleMode(h, &modo) != 0;
}

int Errno(DWORD erro) {
  switch (erro) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_OPERATION_ABORTED: return EINTR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

std::wstring Largo(const std::string& s) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Estreito(const wchar_t* w) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(std::max(n, 1)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.resize(s.size() - 1);  // the NUL
  return s;
}

// A name for the wide calls: a long one made absolute with the \\?\ prefix,
// which lifts the 260-character limit where the manifest's longPathAware
// is not honoured (older Windows, or the system's setting off).
std::wstring Caminho(const std::string& caminho) {
  std::wstring w = Largo(caminho);
  if (w.size() < MAX_PATH - 12 || w.starts_with(L"\\\\?\\")) return w;
  const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring completo(n, L'\0');
  completo.resize(::GetFullPathNameW(w.c_str(), n, completo.data(), nullptr));
  if (completo.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + completo.substr(2);
  return L"\\\\?\\" + completo;
}

UINT pagina_entrada = 0, pagina_saida = 0;  // the console's, given back at exit

void Devolver_Paginas() {
  if (pagina_entrada) ::SetConsoleCP(pagina_entrada);
  if (pagina_saida) ::SetConsoleOutputCP(pagina_saida);
}

volatile std::sig_atomic_t* capturado = nullptr;
HANDLE evento_sinal = nullptr;  // set with `*capturado`: wakes a wait
HANDLE leitor = nullptr;        // the thread that caught: its blocking read is cut short
HANDLE evento_fim = nullptr;    // set at exit: a closed window waits for the output

void Fim_Do_Processo() {
  if (evento_fim) ::SetEvent(evento_fim);
}

BOOL WINAPI Ao_Evento(DWORD tipo) {
  if (!capturado || *capturado) return FALSE;  // a second one: the default, which ends the process
  *capturado = tipo == CTRL_C_EVENT ? SIGINT : tipo == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  ::SetEvent(evento_sinal);
  if (leitor) ::CancelSynchronousIo(leitor);
  // The window closed, a logoff or a shutdown: the process ends when this
  // returns, so it waits (Windows allows 5 s) for what was judged to be written.
  if (tipo != CTRL_C_EVENT && tipo != CTRL_BREAK_EVENT) ::WaitForSingleObject(evento_fim, 4500);
  return TRUE;
}

}  // namespace

std::vector<std::string> Iniciar(int argc, char** argv) {
  for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
  if (const UINT entrada = ::GetConsoleCP(), saida = ::GetConsoleOutputCP(); entrada != 0 && saida != 0) {
    pagina_entrada = entrada;
    pagina_saida = saida;
    ::SetConsoleCP(CP_UTF8);
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit(Devolver_Paginas);
  }
  // UTF-8 from the wide command line, whatever the code page the program
  // runs under (the manifest asks for UTF-8, which Windows before 10
  // version 1903 does not give).
  int n = 0;
  LPWSTR* largos = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!largos) return {argv, argv + argc};
  std::vector<std::string> argumentos;
  for (int i = 0; i < n; ++i) argumentos.push_back(Estreito(largos[i]));
  ::LocalFree(largos);
  return argumentos;
}

void Capturar(volatile std::sig_atomic_t* sinal, Sinais&) {
  capturado = sinal;
  evento_sinal = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  evento_fim = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &leitor, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  std::atexit(Fim_Do_Processo);
  ::SetConsoleCtrlHandler(Ao_Evento, TRUE);
}

int Abrir(const std::string& caminho) {
  const HANDLE h = ::CreateFileW(Caminho(caminho).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = Errno(::GetLastError());
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

void Fechar(int fd) { ::_close(fd); }

bool Existe(const std::string& caminho) { return ::GetFileAttributesW(Caminho(caminho).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Regular(int fd, std::uint64_t* tamanho) {
  const HANDLE h = Manipulador(fd);
  LARGE_INTEGER t;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &t)) return false;
  if (tamanho) *tamanho = static_cast<std::uint64_t>(t.QuadPart);
  return true;
}

bool Terminal(int fd) { return Console(Manipulador(fd)); }

std::ptrdiff_t Ler(int fd, char* buffer, std::size_t n) {
  const HANDLE h = Manipulador(fd);
  DWORD lidos = 0;
  ::SetLastError(ERROR_SUCCESS);
  if (::ReadFile(h, buffer, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &lidos, nullptr)) {
    // Ctrl-C cuts a console's read short with nothing read: not its end.
    if (lidos == 0 && ::GetLastError() == ERROR_OPERATION_ABORTED) {
      errno = EINTR;
      return -1;
    }
    return static_cast<std::ptrdiff_t>(lidos);
  }
  const DWORD erro = ::GetLastError();
  if (erro == ERROR_BROKEN_PIPE || erro == ERROR_HANDLE_EOF) return 0;  // the writer is gone: the end
  errno = Errno(erro);
  return -1;
}

std::ptrdiff_t Escrever(int fd, const char* dados, std::size_t n) {
  DWORD escritos = 0;
  if (::WriteFile(Manipulador(fd), dados, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &escritos, nullptr))
    return static_cast<std::ptrdiff_t>(escritos);
  errno = Errno(::GetLastError());
  return -1;
}

bool Pronto(int fd) {
  const HANDLE h = Manipulador(fd);
  switch (::GetFileType(h)) {
    case FILE_TYPE_PIPE: {
      DWORD disponiveis = 0;
      // A pipe whose writer is gone, or that is no pipe after all: the read tells.
      return !::PeekNamedPipe(h, nullptr, 0, nullptr, &disponiveis, nullptr) || disponiveis > 0;
    }
    case FILE_TYPE_CHAR:
      // A console with input waiting; its read then waits for the line's end.
      return !Console(h) || ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    default: return true;
  }
}

Alarme::Alarme() : objeto_(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}
Alarme::~Alarme() {
  if (objeto_) ::CloseHandle(reinterpret_cast<HANDLE>(objeto_));
}
void Alarme::soar() { ::SetEvent(reinterpret_cast<HANDLE>(objeto_)); }
bool Alarme::soou() const { return ::WaitForSingleObject(reinterpret_cast<HANDLE>(objeto_), 0) == WAIT_OBJECT_0; }

// The events are set after the flag they stand for, so none is missed. A
// pipe cannot be waited for: it is looked at again every few milliseconds.
void Esperar(int fd, const volatile std::sig_atomic_t* sinal, const Sinais*, const Alarme* alarme) {
  const HANDLE h = Manipulador(fd);
  const bool console = ::GetFileType(h) == FILE_TYPE_CHAR && Console(h);
  for (;;) {
    if ((sinal && *sinal) || (alarme && alarme->soou()) || Pronto(fd)) return;
    HANDLE objetos[3];
    DWORD n = 0;
    if (sinal && evento_sinal) objetos[n++] = evento_sinal;
    if (alarme) objetos[n++] = reinterpret_cast<HANDLE>(alarme->objeto_);
    if (console) objetos[n++] = h;
    const DWORD espera = console ? INFINITE : 5;
    if (n == 0) ::Sleep(espera);
    else ::WaitForMultipleObjects(n, objetos, FALSE, espera);
  }
}

Sinais_Bloqueados::Sinais_Bloqueados(const Sinais* sinais) : sinais_(sinais) {}
Sinais_Bloqueados::~Sinais_Bloqueados() = default;

unsigned Processadores() {
  DWORD_PTR processo = 0, sistema = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &processo, &sistema) && processo != 0)
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(processo)));
  return std::max(1u, std::thread::hardware_concurrency());
}

const char* Ultimo(const char* s, char c, std::size_t n) {
  while (n > 0)
    if (s[--n] == c) return s + n;
  return nullptr;
}

}  // namespace ckie::plataforma
