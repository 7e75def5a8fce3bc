// The system layer on Windows: handles under the C runtime's descriptors,
// the console's events for signals, events for waking a waiting reader,
// text for a console written as UTF-16.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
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
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return EBUSY;  // another program holds the file open
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:                // 232, the pipe being closed
    case ERROR_PIPE_NOT_CONNECTED:     // 233, no process at its other end
      return EPIPE;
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

UINT pagina_entrada = 0;  // the console's, given back at exit

void Devolver_Pagina() {
  if (pagina_entrada) ::SetConsoleCP(pagina_entrada);
}

// The error of a file that could not be opened: a folder told as such.
int Erro_De_Abrir(const std::wstring& nome, DWORD erro) {
  const DWORD atributos = ::GetFileAttributesW(nome.c_str());
  if (erro == ERROR_ACCESS_DENIED && atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY))
    return EISDIR;
  return Errno(erro);
}

int Descritor(HANDLE h, int modo) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), modo | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

// ---- Text for a console ----------------------------------------------------

// What goes to the console through standard output or error: the bytes
// of `texto` turned into UTF-16, a character split between two writes
// kept for the next one, a byte-order mark at the start dropped.
struct Console_Saida {
  int e_console = -1;  // not yet looked at
  bool inicio = true;
  std::string sobra;
};
Console_Saida consoles[3];
std::atomic<Texto> texto_saida{Texto::utf8};

// The length of the whole UTF-8 characters that begin `s`, a character cut
// at the end left out.
std::size_t Utf8_Inteiro(std::string_view s) {
  std::size_t i = s.size(), recuo = 0;
  while (i > 0 && recuo < 3 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i, ++recuo;
  if (i == 0) return s.size();
  const auto c = static_cast<unsigned char>(s[i - 1]);
  const std::size_t comprimento = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return comprimento > recuo + 1 ? i - 1 : s.size();
}

std::wstring Para_Utf16(std::string_view s, Texto texto, std::string& sobra) {
  std::wstring w;
  switch (texto) {
    case Texto::utf16le:
    case Texto::utf16be: {
      const std::size_t n = s.size() / 2;
      w.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(s[2 * i]), b = static_cast<unsigned char>(s[2 * i + 1]);
        w[i] = static_cast<wchar_t>(texto == Texto::utf16le ? a | b << 8 : a << 8 | b);
      }
      sobra.assign(s.substr(2 * n));
      return w;
    }
    case Texto::utf8:
    case Texto::cp1252: {
      const std::size_t n = texto == Texto::utf8 ? Utf8_Inteiro(s) : s.size();
      const UINT pagina = texto == Texto::utf8 ? CP_UTF8 : 1252;
      const int k = ::MultiByteToWideChar(pagina, 0, s.data(), static_cast<int>(n), nullptr, 0);
      w.resize(static_cast<std::size_t>(k));
      ::MultiByteToWideChar(pagina, 0, s.data(), static_cast<int>(n), w.data(), k);
      sobra.assign(s.substr(n));
      return w;
    }
  }
  return w;
}

bool Escrever_No_Console(HANDLE h, Console_Saida& c, Texto texto, const char* dados, std::size_t n) {
  std::string juntos = std::move(c.sobra);
  juntos.append(dados, n);
  std::wstring w = Para_Utf16(juntos, texto, c.sobra);
  std::wstring_view v = w;
  if (c.inicio && !v.empty()) {
    c.inicio = false;
    if (v.front() == L'\xFEFF') v.remove_prefix(1);
  }
  while (!v.empty()) {
    DWORD escritos = 0;
    // Pieces a console of any age takes.
    if (!::WriteConsoleW(h, v.data(), static_cast<DWORD>(std::min<std::size_t>(v.size(), 8192)), &escritos, nullptr))
      return false;
    v.remove_prefix(std::min<std::size_t>(escritos, v.size()));
  }
  return true;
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
  // Lines typed at the console come in UTF-8; what goes to it, as UTF-16.
  if (const UINT entrada = ::GetConsoleCP(); entrada != 0) {
    pagina_entrada = entrada;
    ::SetConsoleCP(CP_UTF8);
    std::atexit(Devolver_Pagina);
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
    errno = Erro_De_Abrir(Caminho(caminho), ::GetLastError());
    return -1;
  }
  return Descritor(h, _O_RDONLY);
}

int Fechar(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

bool Existe(const std::string& caminho) { return ::GetFileAttributesW(Caminho(caminho).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Shared for deleting: libzip puts its copy in place of a file still open here.
constexpr DWORD partilha = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Criar_Temporario(const std::string& prefixo, std::string* caminho) {
  static constexpr char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  std::uint64_t x = static_cast<std::uint64_t>(t.QuadPart) ^ (std::uint64_t{::GetCurrentProcessId()} << 32);
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    std::string nome = prefixo;
    for (int i = 0; i < 6; ++i) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      nome += letras[(x >> 33) % (sizeof letras - 1)];
    }
    const HANDLE h = ::CreateFileW(Caminho(nome).c_str(), GENERIC_READ | GENERIC_WRITE, partilha, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *caminho = nome;
      return Descritor(h, _O_RDWR);
    }
    if (const DWORD e = ::GetLastError(); e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
      errno = Erro_De_Abrir(Caminho(prefixo), e);
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

int Abrir_Escrita(const std::string& caminho) {
  const HANDLE h = ::CreateFileW(Caminho(caminho).c_str(), GENERIC_WRITE, partilha, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = Erro_De_Abrir(Caminho(caminho), ::GetLastError());
    return -1;
  }
  return Descritor(h, _O_WRONLY);
}

bool Remover(const std::string& caminho) { return ::DeleteFileW(Caminho(caminho).c_str()) != 0; }

int Sincronizar(const std::string& caminho) {
  const HANDLE h = ::CreateFileW(Caminho(caminho).c_str(), GENERIC_WRITE, partilha, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Errno(::GetLastError());
  const int erro = ::FlushFileBuffers(h) ? 0 : Errno(::GetLastError());
  ::CloseHandle(h);
  return erro;
}

int Renomear(const std::string& de, const std::string& para) {
  const std::wstring destino = Caminho(para);
  if (::MoveFileExW(Caminho(de).c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD erro = ::GetLastError();
  if (erro == ERROR_ACCESS_DENIED) {
    // A file another program holds open (Excel keeps the one it shows) is
    // refused as "access denied": told apart by opening it.
    const HANDLE h = ::CreateFileW(destino.c_str(), GENERIC_WRITE, partilha, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    else if (::GetLastError() == ERROR_SHARING_VIOLATION) return EBUSY;
    return Erro_De_Abrir(destino, erro);
  }
  return Errno(erro);
}

bool Mesmo_Arquivo(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* nomes[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const HANDLE h = ::CreateFileW(Caminho(*nomes[i]).c_str(), FILE_READ_ATTRIBUTES, partilha, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = ::GetFileInformationByHandle(h, &info[i]);
    ::CloseHandle(h);
    if (!ok) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

std::string Interrupcao(int sinal) {
  switch (sinal) {
    case SIGINT: return "por Ctrl-C";
    case SIGBREAK: return "por Ctrl-Break";
    default: return "ao fechar a janela ou encerrar a sessão";
  }
}

void Texto_Da_Saida(Texto texto) { texto_saida = texto; }

bool Console_Propria() {
  DWORD processos[2];
  // This process alone in its console, which reads from the keyboard.
  return ::GetConsoleProcessList(processos, 2) == 1 && Console(Manipulador(entrada_padrao));
}

void Esperar_Enter() {
  const HANDLE h = Manipulador(entrada_padrao);
  ::FlushConsoleInputBuffer(h);
  wchar_t c[64];
  DWORD lidos = 0;
  while (::ReadConsoleW(h, c, 64, &lidos, nullptr) && lidos > 0)
    if (std::wstring_view(c, lidos).find_first_of(L"\r\n") != std::wstring_view::npos) break;
}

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
  const HANDLE h = Manipulador(fd);
  if (fd == 1 || fd == 2) {
    Console_Saida& c = consoles[fd];
    if (c.e_console < 0) c.e_console = ::GetFileType(h) == FILE_TYPE_CHAR && Console(h);
    if (c.e_console) {
      // Standard error carries the program's own messages, in UTF-8.
      if (!Escrever_No_Console(h, c, fd == 1 ? texto_saida.load() : Texto::utf8, dados, n)) {
        errno = Errno(::GetLastError());
        return -1;
      }
      return static_cast<std::ptrdiff_t>(n);
    }
  }
  DWORD escritos = 0;
  if (::WriteFile(h, dados, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &escritos, nullptr))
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
