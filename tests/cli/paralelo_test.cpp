// The batch on several threads gives byte for byte the single-thread
// batch's output and counts, however the input is cut into blocks.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "paralelo.h"
#include "planilhas.h"
#include "programa.h"

namespace {

using ckie::lote::Contagem;
using ckie::lote::Desfecho;
using ckie::lote::Fim;
using ckie::lote::Opcoes;
using ckie::lote::Paralelo;

// ---- Random files, as exporters and careless hands write them ------------------

std::string numero(std::mt19937_64& g, std::string_view uf) {
  const ckie::Gerado n = ckie::Gerar(uf, ckie::Aleatorio::De(g));
  std::string s(g() % 2 ? n.formatado() : n.numero());
  switch (g() % 4) {
    case 0: {  // a near miss: one digit changed
      const std::size_t i = s.find_last_of("0123456789");
      if (i != std::string::npos) s[i] = static_cast<char>('0' + (s[i] - '0' + 1 + g() % 9) % 10);
      break;
    }
    case 1:  // random digits
      s.assign(g() % 17, '0');
      for (char& c : s) c = static_cast<char>('0' + g() % 10);
      break;
  }
  return s;
}

std::string registro(std::mt19937_64& g, char sep) {
  std::string uf(ckie::Estados[g() % ckie::Estados.size()]);
  if (g() % 10 == 0) uf[1] = static_cast<char>(uf[1] | 0x20);
  const std::string s(1, sep);
  const unsigned k = g() % 200;
  if (k < 130) return uf + s + numero(g, uf);
  if (k < 140) return uf + s + (g() % 2 ? "ISENTO" : " isento ");
  if (k < 150) {  // quoted, with line breaks and quotes inside
    constexpr std::string_view dentro[] = {"\n", "\r\n", "\"\"", std::string_view("\n\n", 2)};
    std::string n = numero(g, uf);
    n.insert(g() % (n.size() + 1), dentro[g() % 4]);
    return "\"" + uf + "\"" + s + "\"" + n + "\"";
  }
  if (k < 155) return "";
  if (k < 158) return uf + " " + numero(g, uf);                       // no separator
  if (k < 161) return uf + s + std::string("12\0" "34", 5);           // NUL
  if (k < 164) return uf + s + "\xff\xfe" + numero(g, uf);            // not UTF-8
  if (k < 167) return uf + s + numero(g, uf) + s + "x";               // a field too many
  if (k < 169) return uf + s + std::string(1001 + g() % 20, '1');     // a field too long
  if (k < 171) return "S\xc3\xa3o Paulo" + s + "\xc3\xa7" + numero(g, uf);
  if (k == 171 && g() % 4 == 0) {  // longer than a record kept, perhaps with line breaks inside
    const std::size_t n = ckie::lote::maximo_registro - 40 + g() % 200;
    return g() % 2 ? uf + s + std::string(n, '7') : uf + s + "\"" + std::string(n / 2, '7') + "\r\n" + std::string(n / 2, '8') + "\"";
  }
  if (k == 172 && g() % 8 == 0) return uf + s + "\"12" + numero(g, uf);  // a quote left open: runs on to the next one
  return uf + s + numero(g, uf);
}

struct Arquivo {
  std::string texto;
  Opcoes opcoes;
};

Arquivo arquivo(std::mt19937_64& g, std::size_t registros) {
  Arquivo a;
  const char sep = "\t;,"[g() % 3];
  const bool tres = g() % 3 == 0;  // a leading column: the header names the columns
  const bool crlf = g() % 3 == 0;
  auto fim = [&]() -> std::string_view {
    switch (g() % 16) {
      case 0: return "\r\r\n";
      case 1: return crlf ? "\n" : "\r\n";
      default: return crlf ? "\r\n" : "\n";
    }
  };
  if (g() % 6 == 0) a.texto += "\xEF\xBB\xBF";
  if (tres || g() % 3 == 0) a.texto += std::string(tres ? "CNPJ" : "") + (tres ? std::string(1, sep) : "") + "UF" + sep + "IE" + std::string(fim());
  for (std::size_t i = 0; i < registros; ++i) {
    if (tres) a.texto += std::to_string(g() % 1000000) + sep;
    // The first record decides the separator and the columns: a plain one.
    a.texto += i == 0 ? std::string(ckie::Estados[g() % 27]) + sep + "1" : registro(g, sep);
    a.texto += fim();
  }
  if (g() % 3 == 0) a.texto.resize(a.texto.find_last_not_of("\r\n") + 1);  // the last record with no line end
  a.opcoes.explica = g() % 2;
  a.opcoes.regras = g() % 4 == 0 ? ckie::Regras::vigentes : ckie::Regras::classicas;
  if (g() % 4 == 0) a.opcoes.separador = sep;
  return a;
}

// ---- The two roads ---------------------------------------------------------

struct Corrido {
  std::string saida;
  Contagem contagem;
  Fim fim = Fim::lido;
  std::string erro_de_uso;
  ckie::lote::Codificacao codificacao = ckie::lote::Codificacao::automatica;
};

// The single-thread reader, fed in pieces of `pedaco` bytes (0: all at once).
Corrido uma_thread(std::string_view entrada, const Opcoes& opcoes, std::size_t pedaco = 0) {
  ckie::lote::Saida_Texto saida;
  ckie::lote::Leitor leitor(saida, opcoes);
  Corrido c;
  bool ok = true;
  if (pedaco == 0) pedaco = entrada.size() + 1;
  for (std::size_t i = 0; ok && i < entrada.size(); i += pedaco) ok = leitor.alimentar(entrada.substr(i, pedaco));
  if (ok) leitor.terminar();
  c.saida = leitor.erro_de_uso().empty() ? saida.texto() : "";
  c.contagem = leitor.contagem();
  c.erro_de_uso = leitor.erro_de_uso();
  c.fim = c.erro_de_uso.empty() ? Fim::lido : Fim::uso;
  return c;
}

std::string conteudo(int fd) {
  std::string s(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(::pread(fd, s.data(), s.size(), 0), static_cast<ssize_t>(s.size()));
  return s;
}

int memoria(std::string_view conteudo = {}) {
  const int fd = ::memfd_create("validar-ie-teste", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, conteudo.data(), conteudo.size()), static_cast<ssize_t>(conteudo.size()));
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Writes `entrada` into a pipe in pieces of random size; the read end is returned.
struct Cano {
  explicit Cano(std::string_view entrada, std::uint64_t semente) {
    int p[2];
    EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
    leitura = p[0];
    escritor = std::thread([entrada, semente, fd = p[1]] {
      std::mt19937_64 g(semente);
      for (std::size_t i = 0; i < entrada.size();) {
        const std::size_t n = std::min<std::size_t>(entrada.size() - i, 1 + g() % 20000);
        const ssize_t w = ::write(fd, entrada.data() + i, n);
        if (w <= 0) break;
        i += static_cast<std::size_t>(w);
      }
      ::close(fd);
    });
  }
  ~Cano() {
    ::close(leitura);
    escritor.join();
  }
  int leitura;
  std::thread escritor;
};

Corrido em_paralelo(std::string_view entrada, const Opcoes& opcoes, const Paralelo& p, bool por_cano = false,
                    std::uint64_t semente = 0) {
  const int saida = memoria();
  Desfecho d;
  if (por_cano) {
    Cano cano(entrada, semente);
    d = ckie::lote::Ler_Em_Paralelo(cano.leitura, saida, opcoes, p);
  } else {
    const int fd = memoria(entrada);
    d = ckie::lote::Ler_Em_Paralelo(fd, saida, opcoes, p);
    ::close(fd);
  }
  Corrido c{conteudo(saida), d.contagem, d.fim, d.erro_de_uso};
  ::close(saida);
  return c;
}

// Where two outputs first differ, for the failure message.
std::string diferenca(const std::string& a, const std::string& b) {
  const std::size_t i = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i) + ": \"" + a.substr(i > 40 ? i - 40 : 0, 80) + "\" / \"" + b.substr(i > 40 ? i - 40 : 0, 80) + "\"";
}

// ---- Tests -----------------------------------------------------------------

// Blocks of every size, from a byte to more than the longest record kept, so
// that records straddle block boundaries in every way; from a file and
// through a pipe that hands the bytes over in pieces of its own.
TEST(Paralelo, IgualAUmaThreadEmArquivosAleatorios) {
  std::mt19937_64 g(20261222);
  for (int rodada = 0; rodada < 48; ++rodada) {
    const Arquivo a = arquivo(g, 200 + g() % 2500);
    Corrido esperado = uma_thread(a.texto, a.opcoes);
    esperado.codificacao = ckie::lote::Utf8_Valido(std::string_view(a.texto).substr(0, ckie::lote::amostra))
                               ? ckie::lote::Codificacao::utf8 : ckie::lote::Codificacao::cp1252;
    ASSERT_EQ(esperado.fim, Fim::lido) << rodada << ": " << esperado.erro_de_uso << "; " << a.texto.substr(0, 60);
    Paralelo p;
    p.trabalhadores = 2 + rodada % 3;
    const std::size_t blocos[] = {1 + g() % 256, 1 + g() % 4096, ckie::lote::maximo_registro + g() % 4096};
    p.bloco = blocos[rodada % 3];
    const bool por_cano = rodada % 4 == 3;
    // Through a pipe, what came before it paused decides the encoding: given here.
    Opcoes opcoes = a.opcoes;
    if (por_cano) opcoes.codificacao = esperado.codificacao;
    const Corrido c = em_paralelo(a.texto, opcoes, p, por_cano, g());
    EXPECT_EQ(c.fim, Fim::lido);
    EXPECT_TRUE(c.saida == esperado.saida)
        << "rodada " << rodada << ", bloco " << p.bloco << (por_cano ? ", pipe: " : ": ") << diferenca(c.saida, esperado.saida);
    EXPECT_TRUE(c.contagem == esperado.contagem) << rodada;
  }
}

// The edges one at a time: empty input, a lone mark, a header alone, a
// first record too long to keep, records longer than a block. The single-
// thread reader too gives the same whatever the pieces it is fed.
TEST(Paralelo, CasosDeBorda) {
  const std::string longo(ckie::lote::maximo_registro + 10, '7');
  const std::string casos[] = {
      "",
      "\xEF\xBB",
      "UF;IE\r\n",
      "SP;790443516292",
      "SP;" + longo + "\nSP;790443516292\n",
      "SP;790443516292\n\"SP\";\"" + longo + "\n" + longo + "\"\r\nSP;790443516292\r\r",
      "SP;790443516292\nSP;\"79044\n3516292\"\nSP;\"12" + longo,
  };
  for (const std::string& entrada : casos) {
    const Corrido esperado = uma_thread(entrada, {});
    for (std::size_t pedaco : {1, 4096}) EXPECT_TRUE(uma_thread(entrada, {}, pedaco).saida == esperado.saida) << pedaco;
    for (std::size_t bloco : {std::size_t{1}, std::size_t{61}, std::size_t{1} << 18}) {
      if (bloco == 1 && entrada.size() > 1000) continue;  // a read a byte: slow, and nothing more to see
      const Corrido c = em_paralelo(entrada, {}, {.trabalhadores = 3, .bloco = bloco});
      EXPECT_TRUE(c.saida == esperado.saida) << bloco << ": " << diferenca(c.saida, esperado.saida);
      EXPECT_TRUE(c.contagem == esperado.contagem) << entrada.substr(0, 20);
    }
  }
}

TEST(Paralelo, ErroDeUsoNaoEscreveNada) {
  Opcoes o;
  o.uf.posicao = 4;
  const Corrido esperado = uma_thread("SP;1;2\nSP;3;4\n", o);
  const Corrido c = em_paralelo("SP;1;2\nSP;3;4\n", o, {.trabalhadores = 2, .bloco = 3});
  EXPECT_EQ(c.fim, Fim::uso);
  EXPECT_EQ(c.erro_de_uso, esperado.erro_de_uso);
  EXPECT_EQ(c.saida, "");
}

// A write that fails ends the run with the write's error, judging no more.
TEST(Paralelo, EscritaQueFalhaPara) {
  std::string entrada;
  for (int i = 0; i < 200000; ++i) entrada += "SP\t790443516292\n";
  const int fd = memoria(entrada);
  const int cheio = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(cheio, 0);
  const Desfecho d = ckie::lote::Ler_Em_Paralelo(fd, cheio, {}, {.trabalhadores = 4, .bloco = 4096});
  EXPECT_EQ(d.fim, Fim::escrita);
  EXPECT_EQ(d.erro, ENOSPC);
  EXPECT_LT(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(entrada.size() / 10));  // read no further
  ::close(cheio);
  ::close(fd);
}

// A write that fails while the input is idle ends the run then, not when
// more input comes.
TEST(Paralelo, EscritaQueFalhaComEntradaParada) {
  struct sigaction ignorar{}, antes{};
  ignorar.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignorar, &antes), 0);
  int in[2], out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ::close(out[0]);
  ASSERT_EQ(::write(in[1], "SP;790443516292\n", 16), 16);
  // Should the run wait for input all the same, closing it ends the wait.
  std::atomic<bool> fechada = false, terminou = false;
  std::thread guarda([&] {
    for (int i = 0; i < 3000 && !terminou; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fechada = !terminou;
    ::close(in[1]);
  });
  const Desfecho d = ckie::lote::Ler_Em_Paralelo(in[0], out[1], {}, {.trabalhadores = 2, .bloco = 4096});
  terminou = true;
  guarda.join();
  EXPECT_EQ(d.fim, Fim::escrita);
  EXPECT_EQ(d.erro, EPIPE);
  EXPECT_FALSE(fechada);
  ::close(in[0]);
  ::close(out[1]);
  ::sigaction(SIGPIPE, &antes, nullptr);
}

volatile std::sig_atomic_t sinal = 0;
extern "C" void ao_sinal(int s) { sinal = s; }

// Interrupted while waiting for input, it writes every record it has read
// whole, in order, and not the one under way.
TEST(Paralelo, SinalEscreveOQueJulgou) {
  struct sigaction sa{}, antes{};
  sa.sa_handler = ao_sinal;
  ::sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &antes), 0);
  sigset_t sinais;
  ::sigemptyset(&sinais);
  ::sigaddset(&sinais, SIGUSR1);
  sinal = 0;

  std::string inteiros;
  for (int i = 0; i < 3000; ++i) inteiros += i % 2 ? "SP;790443516292\r\n" : "AC;0722971028237\r\n";
  const Corrido esperado = uma_thread(inteiros, {});
  int p[2];
  ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
  const int saida = memoria();
  const pthread_t leitor = ::pthread_self();
  std::thread escritor([&] {
    EXPECT_EQ(::write(p[1], inteiros.data(), inteiros.size()), static_cast<ssize_t>(inteiros.size()));
    EXPECT_EQ(::write(p[1], "SP;7904", 7), 7);
    // Once all whole records are out, the reader is waiting for more.
    struct stat st{};
    while (::fstat(saida, &st) == 0 && static_cast<std::size_t>(st.st_size) < esperado.saida.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::pthread_kill(leitor, SIGUSR1);
  });
  const Desfecho d = ckie::lote::Ler_Em_Paralelo(p[0], saida, {}, {.trabalhadores = 3, .bloco = 1000}, &sinal, &sinais);
  escritor.join();
  EXPECT_EQ(d.fim, Fim::sinal);
  EXPECT_EQ(sinal, SIGUSR1);
  EXPECT_TRUE(conteudo(saida) == esperado.saida);
  EXPECT_TRUE(d.contagem == esperado.contagem);
  ::close(p[0]);
  ::close(p[1]);
  ::close(saida);
  ::sigaction(SIGUSR1, &antes, nullptr);
}

// ---- The program -----------------------------------------------------------

struct Execucao {
  int status;
  std::string saida, erros;
};

// Runs validar-ie with `args`; with `entrada`, through a pipe on its standard input.
Execucao rodar(std::vector<std::string> args, const std::string* entrada = nullptr) {
  const int saida = memoria(), erros = memoria();
  int p[2];
  EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(p[0], 0);
    ::dup2(saida, 1);
    ::dup2(erros, 2);
    Executar_Validar_Ie(args);
  }
  ::close(p[0]);
  std::mt19937_64 g(pid);
  for (std::size_t i = 0; entrada && i < entrada->size();) {
    const ssize_t w = ::write(p[1], entrada->data() + i, std::min<std::size_t>(entrada->size() - i, 1 + g() % 100000));
    if (w <= 0) break;
    i += static_cast<std::size_t>(w);
  }
  ::close(p[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Execucao e{WIFEXITED(status) ? WEXITSTATUS(status) : -1, conteudo(saida), conteudo(erros)};
  ::close(saida);
  ::close(erros);
  return e;
}

// A file of several blocks: -j 4 on the file and on a pipe, and the default
// on a file, give what -j 1 gives.
TEST(Paralelo, ProgramaComJobs) {
  std::mt19937_64 g(99);
  std::string entrada = "UF;IE\n";
  while (entrada.size() < (std::size_t{5} << 20)) entrada += registro(g, ';') + (g() % 4 ? "\n" : "\r\n");
  char caminho[] = "/tmp/validar-ie-paralelo-XXXXXX";
  const int fd = ::mkstemp(caminho);
  ASSERT_EQ(::write(fd, entrada.data(), entrada.size()), static_cast<ssize_t>(entrada.size()));
  ::close(fd);
  for (const std::vector<std::string>& base : {std::vector<std::string>{}, std::vector<std::string>{"--explica"}}) {
    auto com = [&](std::vector<std::string> mais) {
      mais.insert(mais.begin(), base.begin(), base.end());
      return mais;
    };
    const Execucao um = rodar(com({"-j", "1", caminho}));
    ASSERT_EQ(um.status, 1);
    EXPECT_NE(um.erros.find(" linhas: "), std::string::npos);
    for (const Execucao& e : {rodar(com({"-j4", caminho})), rodar(com({caminho})), rodar(com({"--jobs=4", "-"}), &entrada),
                              rodar(com({"--jobs", "3", "-"}), &entrada)}) {
      EXPECT_EQ(e.status, um.status);
      EXPECT_TRUE(e.saida == um.saida) << diferenca(e.saida, um.saida);
      EXPECT_EQ(e.erros, um.erros);
    }
  }
  ::unlink(caminho);
}

TEST(Paralelo, ProgramaRecusaJobsInvalidos) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"-j", "0", "-"}, {"-j", "x", "-"}, {"--jobs=", "-"}, {"-j"}, {"-j-1", "-"}, {"--jobs=99999", "-"}}) {
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 2) << args[0];
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find("-j precisa de um número de threads"), std::string::npos) << args[0];
  }
}


// The spreadsheet fixtures, on four threads, from the file and from a pipe.
TEST(Paralelo, PlanilhasComJobs) {
  for (const Planilha& c : Planilhas()) {
    const std::string esperada = Ler_Arquivo(c.saida), entrada = Ler_Arquivo(c.arquivo);
    std::vector<std::string> args = c.opcoes;
    args.insert(args.begin(), "-j4");
    args.push_back(c.arquivo);
    EXPECT_TRUE(rodar(args).saida == esperada) << c.arquivo;
    args.back() = "-";
    EXPECT_TRUE(rodar(args, &entrada).saida == esperada) << c.arquivo;
  }
}

}  // namespace
