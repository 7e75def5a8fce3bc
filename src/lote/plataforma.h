// What validar-ie asks of the system, the same on Linux and on Windows:
// reading and writing descriptors, waiting for input or a signal, the signals
// that end a batch, files, processors, and the program's arguments. Each
// system has its file (plataforma_posix.cpp, plataforma_windows.cpp); the
// batch reader and the program use only what is declared here.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace ckie::plataforma {

inline constexpr int entrada_padrao = 0, saida_padrao = 1;

// The signals a wait lets in: on Linux a set of signals, blocked while the
// reader decides to wait; on Windows the console's events (Ctrl-C,
// Ctrl-Break, the window closed), which come on a thread of their own.
#if defined(_WIN32)
struct Sinais {};
#else
using Sinais = sigset_t;
#endif

// Sets up the process: on Windows the standard streams in binary (records
// come out byte for byte, LF as read), the console in UTF-8, and the
// arguments read in UTF-8 from the wide command line. Gives the arguments.
std::vector<std::string> Iniciar(int argc, char** argv);

// Catches SIGINT, SIGTERM and SIGHUP (on Windows the console's events) for a
// batch: each sets `*sinal` to its number and is added to `sinais`; a second
// one ends the process at once. A signal ignored at the start (as under
// nohup) stays ignored.
void Capturar(volatile std::sig_atomic_t* sinal, Sinais& sinais);

// Opens a file for reading, its name in UTF-8 (on Windows also past 260
// characters): a descriptor, or -1 with errno set (EISDIR for a folder).
int Abrir(const std::string& caminho);
// Closes a descriptor: 0, or the errno of a write that failed late.
int Fechar(int fd);
bool Existe(const std::string& caminho);

// Files written whole or not at all (-o): the names in UTF-8, like Abrir's.
// A new file named `prefixo` and six characters more, as a shell's > would
// make it: a descriptor, its name in `*caminho`; or -1 with errno.
int Criar_Temporario(const std::string& prefixo, std::string* caminho);
// An existing file opened for writing, emptied: a descriptor, or -1 with errno.
int Abrir_Escrita(const std::string& caminho);
bool Remover(const std::string& caminho);
// The file's data put on the disk (0, or errno); then `de` put in the place of
// `para`, replacing it (0, or errno).
int Sincronizar(const std::string& caminho);
int Renomear(const std::string& de, const std::string& para);
// Whether `a` and `b` name the same existing file.
bool Mesmo_Arquivo(const std::string& a, const std::string& b);

// An errno value in words, in Portuguese, as this system's users meet it (on
// Windows, EBUSY is a file held open by another program).
std::string Descrever_Erro(int erro);
// How a batch was stopped, after "interrompido": "pelo sinal 2" on Linux,
// "por Ctrl-C" on Windows.
std::string Interrupcao(int sinal);

// What the batch writes to standard output, for a console that shows text
// (Windows writes it there as UTF-16, whatever the file's encoding); written
// elsewhere it goes byte for byte.
enum class Texto : std::uint8_t { utf8, cp1252, utf16le, utf16be };
void Texto_Da_Saida(Texto texto);
// On Windows, the process has a console of its own, made for it when it
// started (a double-click in Explorer), which closes with it.
bool Console_Propria();
// Waits for a line typed at the console (Enter).
void Esperar_Enter();
// A regular file, and its size in bytes.
bool Regular(int fd, std::uint64_t* tamanho = nullptr);
bool Terminal(int fd);

// A read: the bytes read, 0 at the end, or -1 with errno (EINTR or EAGAIN:
// try again).
std::ptrdiff_t Ler(int fd, char* buffer, std::size_t n);
// A write: the bytes written, or -1 with errno (EINTR: try again).
std::ptrdiff_t Escrever(int fd, const char* dados, std::size_t n);
// A read of `fd` would not wait (also at its end, or when it would fail).
bool Pronto(int fd);

// Wakes a reader waiting for input, from another thread.
class Alarme {
 public:
  Alarme();
  ~Alarme();
  Alarme(const Alarme&) = delete;
  Alarme& operator=(const Alarme&) = delete;
  void soar();
  bool soou() const;

 private:
  friend void Esperar(int, const volatile std::sig_atomic_t*, const Sinais*, const Alarme*);
  std::intptr_t objeto_;  // an eventfd, or an event's HANDLE
};

// Waits until `fd` can be read, `alarme` (when given) has sounded, or one of
// `sinais` sets `*sinal` (either may be null); none is missed between the
// last look and the wait.
void Esperar(int fd, const volatile std::sig_atomic_t* sinal, const Sinais* sinais, const Alarme* alarme = nullptr);

// While one lives, the threads started keep `sinais` out: they come to the
// thread that made it, whose waits they cut short.
class Sinais_Bloqueados {
 public:
  explicit Sinais_Bloqueados(const Sinais* sinais);
  ~Sinais_Bloqueados();
  Sinais_Bloqueados(const Sinais_Bloqueados&) = delete;
  Sinais_Bloqueados& operator=(const Sinais_Bloqueados&) = delete;

 private:
  const Sinais* sinais_;
  Sinais antes_{};
};

// The processors this process may run on.
unsigned Processadores();

// The last `c` in the `n` bytes at `s`, or null.
const char* Ultimo(const char* s, char c, std::size_t n);

}  // namespace ckie::plataforma
