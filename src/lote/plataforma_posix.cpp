// The system layer on Linux: file descriptors, poll, signals, eventfd.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "plataforma.h"

namespace ckie::plataforma {

std::vector<std::string> Iniciar(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
volatile std::sig_atomic_t* capturado = nullptr;
}  // namespace

extern "C" {
static void ao_sinal(int s) { *capturado = s; }
}

void Capturar(volatile std::sig_atomic_t* sinal, Sinais& sinais) {
  capturado = sinal;
  ::sigemptyset(&sinais);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction antes{}, sa{};
    ::sigaction(s, nullptr, &antes);
    if (antes.sa_handler == SIG_IGN) continue;  // as under nohup
    sa.sa_handler = ao_sinal;
    sa.sa_flags = SA_RESETHAND;  // a second one ends the run at once; no SA_RESTART: a read is cut short
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(s, &sa, nullptr);
    ::sigaddset(&sinais, s);
  }
}

int Abrir(const std::string& caminho) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // told now, not at the first read
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}
int Fechar(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int Criar_Temporario(const std::string& prefixo, std::string* caminho) {
  std::string modelo = prefixo + "XXXXXX";
  const int fd = ::mkstemp(modelo.data());
  if (fd < 0) return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  ::fchmod(fd, 0666 & ~mascara);
  *caminho = modelo;
  return fd;
}

int Abrir_Escrita(const std::string& caminho) { return ::open(caminho.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); }
bool Remover(const std::string& caminho) { return ::unlink(caminho.c_str()) == 0; }

int Sincronizar(const std::string& caminho) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int erro = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;  // EINVAL: a file system that keeps nothing
  ::close(fd);
  return erro;
}

int Renomear(const std::string& de, const std::string& para) { return ::rename(de.c_str(), para.c_str()) == 0 ? 0 : errno; }

bool Mesmo_Arquivo(const std::string& a, const std::string& b) {
  struct stat x{}, y{};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string Interrupcao(int sinal) { return "pelo sinal " + std::to_string(sinal); }
void Texto_Da_Saida(Texto) {}
bool Console_Propria() { return false; }
void Esperar_Enter() {}

bool Existe(const std::string& caminho) {
  struct stat st;
  return ::stat(caminho.c_str(), &st) == 0;
}

bool Regular(int fd, std::uint64_t* tamanho) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (tamanho) *tamanho = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool Terminal(int fd) { return ::isatty(fd) == 1; }

std::ptrdiff_t Ler(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }
std::ptrdiff_t Escrever(int fd, const char* dados, std::size_t n) { return ::write(fd, dados, n); }

bool Pronto(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;  // on an error, the read says which
}

Alarme::Alarme() : objeto_(::eventfd(0, EFD_CLOEXEC)) {}
Alarme::~Alarme() {
  if (objeto_ >= 0) ::close(static_cast<int>(objeto_));
}
void Alarme::soar() {
  const std::uint64_t um = 1;
  [[maybe_unused]] const ssize_t w = objeto_ >= 0 ? ::write(static_cast<int>(objeto_), &um, sizeof um) : 0;
}
bool Alarme::soou() const {
  pollfd a{static_cast<int>(objeto_), POLLIN, 0};
  return objeto_ >= 0 && ::poll(&a, 1, 0) == 1;
}

// The signals are blocked between the last look at `sinal` and the wait,
// and let in by the wait.
void Esperar(int fd, const volatile std::sig_atomic_t* sinal, const Sinais* sinais, const Alarme* alarme) {
  sigset_t antes;
  if (sinais) ::pthread_sigmask(SIG_BLOCK, sinais, &antes);
  if (!sinal || !*sinal) {
    const int a = alarme ? static_cast<int>(alarme->objeto_) : -1;
    pollfd p[2] = {{fd, POLLIN, 0}, {a, POLLIN, 0}};
    ::ppoll(p, a < 0 ? 1 : 2, nullptr, sinais ? &antes : nullptr);
  }
  if (sinais) ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}

Sinais_Bloqueados::Sinais_Bloqueados(const Sinais* sinais) : sinais_(sinais) {
  if (sinais_) ::pthread_sigmask(SIG_BLOCK, sinais_, &antes_);
}
Sinais_Bloqueados::~Sinais_Bloqueados() {
  if (sinais_) ::pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
}

unsigned Processadores() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) return static_cast<unsigned>(CPU_COUNT(&cpus));
  return std::max(1u, std::thread::hardware_concurrency());
}

const char* Ultimo(const char* s, char c, std::size_t n) { return static_cast<const char*>(::memrchr(s, c, n)); }

}  // namespace ckie::plataforma
