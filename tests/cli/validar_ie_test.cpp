// validar-ie as a user runs it: arguments, output and exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ckie_versao.h"
#include "lote.h"
#include "planilhas.h"
#include "programa.h"
#include "respostas.h"

namespace {

// Runs validar-ie as a child process and compares its output, messages and exit status with what
// is expected. rodar makes one complete run: it supplies the input, gathers both outputs and
// waits, so a test just inspects the Execucao it gets back. Tests that need live pipes, endless
// input or signals use lancar instead, which returns while the child still runs; they then drain
// its pipes and reap it with esperar. For the spreadsheet fixtures, registros cuts input and
// output into records that can be compared. Exit status 0 means success, 1 a negative answer, 2 a
// usage or write error, 3 no digits and 4 exempt.
struct Execucao {
  int status;  // -1: ended by a signal
  std::string saida, erros;
  // Stays 0 when the program exits by itself; a test that expects death by a signal reads it here,
  // since status is then just -1.
  int sinal = 0;
};

// Where the program's standard output goes.
enum class Destino {
  pipe,           // read by the test
  cheio,          // /dev/full: every write fails with ENOSPC
  fechado,        // a pipe nobody reads, SIGPIPE as it comes by default
  fechado_sem_sinal,  // the same with SIGPIPE ignored, as under service managers
  nenhum,         // standard output closed
};

// Reads until end of file or a read error and closes `fd`, so the caller must not use it again. On
// a pipe this blocks until every copy of the write end is closed, so the parent has to close its
// own copy first.
std::string ler_tudo(int fd) {
  std::string s;
  char b[65536];
  for (ssize_t n; (n = ::read(fd, b, sizeof b)) > 0;) s.append(b, static_cast<std::size_t>(n));
  ::close(fd);
  return s;
}

// Runs validar-ie with `args`, `entrada` on its standard input, in `pasta`
// (or the test's own folder).
Execucao rodar(std::vector<std::string> args, const std::string& entrada = "", Destino destino = Destino::pipe,
               const std::string& pasta = "") {
  // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char modelo[] = "/tmp/validar-ie-entrada-XXXXXX";
  // Standard input is a file and not a pipe: all of `entrada` can be written before the child
  // exists, whatever its size, with no risk of both sides blocking on full pipes. The name is
  // unlinked at once; the open descriptor keeps the contents.
  const int in = ::mkstemp(modelo);
  EXPECT_EQ(::write(in, entrada.data(), entrada.size()), static_cast<ssize_t>(entrada.size()));
  ::lseek(in, 0, SEEK_SET);
  ::unlink(modelo);
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  // The pipe's write end gives way to /dev/full under the same variable, so the child's setup
  // below is the same for every destination.
  if (destino == Destino::cheio) {
    ::close(out[1]);
    out[1] = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    EXPECT_GE(out[1], 0);
  }
  // Closed before the fork, so that the child inherits no read end either. If one stayed open
  // anywhere, writes to the pipe would succeed until it filled, and neither SIGPIPE nor EPIPE
  // would come.
  if (destino != Destino::pipe) ::close(out[0]);  // nobody reads
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, destino == Destino::fechado_sem_sinal ? SIG_IGN : SIG_DFL);  // kept across exec
    // The change of folder comes before execv, so a relative VALIDAR_IE path would be looked up
    // from `pasta`. Status 126 tells this failure from the 127 of a failed exec.
    if (!pasta.empty() && ::chdir(pasta.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Done after the dup2 calls, which would otherwise open descriptor 1 again.
    if (destino == Destino::nenhum) ::close(1);
    if (destino == Destino::pipe) ::close(out[0]);
    ::close(err[0]);
    // Does not return: it either becomes the program or exits, so the child cannot go on to run
    // the rest of the test.
    Executar_Validar_Ie(args);
  }
  ::close(in);
  ::close(out[1]);
  ::close(err[1]);
  // Output first, then errors: the batch writes errors only at its end.
  std::string saida = destino == Destino::pipe ? ler_tudo(out[0]) : "";
  // Read before waitpid, since a child blocked on a full error pipe could not end.
  std::string erros = ler_tudo(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit gives its code and signal 0; death by SIGPIPE gives -1 and SIGPIPE.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, saida, erros, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

TEST(ValidarIe, UmNumero) {
  struct {
    std::vector<std::string> args;
    int status;
    const char* saida;
  } casos[] = {
      {{"SP", "790.443.516.292"}, 0, "A IE fornecida foi validada.\n"},
      {{"se", "12345678-9"}, 0, "A IE fornecida foi validada.\n"},
      {{"AC", "07.229.710/282-37"}, 1, "A IE fornecida não foi validada.\n"},
      {{"AC", "01.649.858/463-83"}, 0, "A IE fornecida foi validada.\n"},
      {{"XX", "123"}, 2, ""},  // a usage error, as for --mascara
      {{"São Paulo", "790443516292"}, 0, "A IE fornecida foi validada.\n"},
      {{"35", "790443516292"}, 0, "A IE fornecida foi validada.\n"},
      {{"PE", "..-/"}, 3, "Um erro foi encontrado no processo de validação.\n"},
      {{"PE", ""}, 3, "Um erro foi encontrado no processo de validação.\n"},
      {{"--explica", "PE", " "}, 3, "Um erro foi encontrado no processo de validação.\nnúmero vazio\n"},
      {{"--explica", "PE", "__.-"}, 1, "A IE fornecida não foi validada.\ncaractere inválido na inscrição: «_»\n"},
      {{"--regras=classicas", "PE", "__.-"}, 3, "Um erro foi encontrado no processo de validação.\n"},
      {{" s.p. ", "790443516292"}, 0, "A IE fornecida foi validada.\n"},
      // A number that lost its zeros: refused, with the zeros named; valid when asked.
      {{"--explica", "CE", "60000015"}, 1, "A IE fornecida não foi validada.\nesperados 9 dígitos, recebidos 8; "
                                           "com zeros à esquerda seria válida: 060000015\n"},
      {{"--explica", "--completar-zeros", "CE", "60000015"}, 0,
       "A IE fornecida foi validada.\ncompletada com zeros à esquerda: 060000015\n"},
      // The rules in force by default: AC's numbers begin with 01.
      {{"--explica", "AC", "07.229.710/282-37"}, 1,
       "A IE fornecida não foi validada.\ndígitos 1 e 2: esperado 01, encontrado 07\n"},
      {{"--regras", "classicas", "AC", "07.229.710/282-37", "--explain"}, 1,
       "A IE fornecida não foi validada.\ndígito verificador 13: esperado 6, encontrado 7\n"},
      {{"--explica", "--regras=classicas", "AC", "07.229.710/282-36"}, 0, "A IE fornecida foi validada.\n"},
      {{"--explica", "SP", "790443516292"}, 0, "A IE fornecida foi validada.\n"},
      {{"--explica", "RS", "-"}, 3, "Um erro foi encontrado no processo de validação.\nnenhum dígito na inscrição\n"},
      {{"--", "SP", "-790443516292"}, 0, "A IE fornecida foi validada.\n"},
  };
  for (auto& c : casos) {
    const Execucao e = rodar(c.args);
    EXPECT_EQ(e.status, c.status) << c.args[0] << ' ' << c.args[1] << ' ' << c.args.back();
    EXPECT_EQ(e.saida, c.saida);
  }
}

TEST(ValidarIe, Mascara) {
  EXPECT_EQ(rodar({"--mascara", "AC"}).saida, "00.000.000/000-00\n");
  // One mask for each form the state's numbers take.
  EXPECT_EQ(rodar({"--mascara", "PE"}).saida, "0000000-00\n00.0.000.0000000-0\n");
  EXPECT_EQ(rodar({"--mascara", "Pernambuco"}).saida, "0000000-00\n00.0.000.0000000-0\n");
  EXPECT_EQ(rodar({"--mascara", "26", "--regras", "classicas"}).saida, "00.0.000.0000000-0\n");
  EXPECT_EQ(rodar({"--mascara=Mg"}).saida, "000.000.000/0000\n");
  EXPECT_EQ(rodar({"--mascara", "35"}).saida, "000.000.000.000\nP-00000000.0/000\n");
  const Execucao e = rodar({"--mascara", "XX"});
  EXPECT_EQ(e.saida, "");
  EXPECT_EQ(e.status, 2);
  EXPECT_NE(e.erros.find("estado desconhecido: «XX»"), std::string::npos);
}

TEST(ValidarIe, ErrosDeUso) {
  // The empty list is a run with no arguments at all. Each of these must keep standard output
  // clear, so that a script reading it does not take a usage message for a result.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"SP", "1", "2"}, {"--nada"}, {"--mascara"}, {"--mascara", "SP", "1"}}) {
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find("validar-ie --help"), std::string::npos);
  }
  // Help that was asked for is a result: it goes to standard output with status 0, unlike the
  // usage errors above.
  const Execucao ajuda = rodar({"--help"});
  EXPECT_EQ(ajuda.status, 0);
  EXPECT_NE(ajuda.saida.find("validar-ie [--explica] UF NUMERO"), std::string::npos);
}

// The verdict is appended with the separator the line itself uses, and the totals go to standard
// error, so the output stays a plain table.
TEST(ValidarIe, Lote) {
  const Execucao e = rodar({"-"}, "SP\t790443516292\nAC\t0164985846383\n");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.saida, "SP\t790443516292\tvalida\nAC\t0164985846383\tvalida\n");
  EXPECT_EQ(e.erros, "validar-ie: 2 linhas: 2 valida, 0 invalida, 0 erro, 0 isento\n");

  // With --explica each record gains two columns, so the blank line comes out as three tabs: four
  // empty fields. The totals still cover every line: 1 invalid, 1 empty number and 1 blank make 3.
  // The last two counts appear here but not in the summary above, where they would be 0.
  const Execucao misto = rodar({"--explica", "--regras", "classicas", "-"}, "SP\t790443516293\n\nPE\t\n");
  EXPECT_EQ(misto.status, 1);
  EXPECT_EQ(misto.saida,
            "SP\t790443516293\tinvalida\tdígito verificador 12: esperado 2, encontrado 3\n"
            "\t\t\t\n"
            "PE\t\tvazia\tnúmero vazio\n");
  EXPECT_EQ(misto.erros, "validar-ie: 3 linhas: 0 valida, 1 invalida, 0 erro, 0 isento, 1 vazia, 1 em branco\n");

  // Empty input is a successful batch of no records, without even a line end in the output.
  const Execucao vazio = rodar({"-"}, "");
  EXPECT_EQ(vazio.status, 0);
  EXPECT_EQ(vazio.saida, "");
}

TEST(ValidarIe, LoteDeArquivo) {
  const std::string caminho = testing::TempDir() + "lote.tsv";
  std::ofstream(caminho) << "SP;790443516292\r\nRJ;12345674";
  const Execucao e = rodar({caminho});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.saida, "SP;790443516292;valida\r\nRJ;12345674;valida\r\n");

  const Execucao falta = rodar({testing::TempDir() + "nao-existe.tsv"});
  EXPECT_EQ(falta.status, 2);
  EXPECT_NE(falta.erros.find("arquivo não encontrado"), std::string::npos);
  // A folder, told in words (as on Windows).
  const std::string pasta = testing::TempDir() + "uma-pasta.csv";
  ::mkdir(pasta.c_str(), 0700);
  const Execucao de_pasta = rodar({pasta});
  EXPECT_EQ(de_pasta.status, 2);
  EXPECT_EQ(de_pasta.erros, "validar-ie: não foi possível abrir " + pasta + ": é uma pasta, não um arquivo\n");
  EXPECT_EQ(de_pasta.saida, "");
}

TEST(ValidarIe, Isento) {
  const Execucao e = rodar({"-"}, "SP\tISENTO\nPE\t isento \r\nSP\t790443516292\nRJ\tISENTOS\n");
  EXPECT_EQ(e.saida, "SP\tISENTO\tisento\nPE\t isento \tisento\r\nSP\t790443516292\tvalida\nRJ\tISENTOS\tinvalida\n");
  EXPECT_EQ(e.erros, "validar-ie: 4 linhas: 1 valida, 1 invalida, 0 erro, 2 isento\n");
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(rodar({"-"}, "SP\tISENTO\nSP\t790443516292\n").status, 0);  // exempt lines fail nothing
}

// A single check of ISENTO gives the batch's word, with a status of its own;
// only for a known state.
TEST(ValidarIe, IsentoNumaConferencia) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"SP", "ISENTO"}, {"rj", " isento "}, {"--explica", "PE", "Isento"}, {"--regras=classicas", "AC", "ISENTO"}}) {
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 4) << args[1];
    EXPECT_EQ(e.saida, "isento\n");
  }
  const Execucao xx = rodar({"--explica", "XX", "ISENTO"});
  EXPECT_EQ(xx.status, 2);
  EXPECT_EQ(xx.saida, "");
  EXPECT_NE(xx.erros.find("estado desconhecido: «XX»"), std::string::npos);
  EXPECT_EQ(rodar({"SP", "ISENTOS"}).status, 1);  // any other word holds characters no number has
  EXPECT_EQ(rodar({"--regras=classicas", "SP", "ISENTOS"}).status, 3);  // which the classic rules drop
}

// The table every face answers, one number at a time: the verdict's line
// and the reason; an unknown state is a usage error whose message is the
// reason; the exempt word and a number with nothing to check have their own
// status.
TEST(ValidarIe, RespostasUmAUm) {
  for (const Resposta& r : Ler_Respostas()) {
    const Execucao e = rodar({"--regras", r.regras, "--explica", "--", r.uf, r.ie});
    const std::string motivo = r.motivo.empty() ? "" : r.motivo + "\n";
    if (r.veredito == "erro" && r.motivo.starts_with("estado desconhecido")) {
      EXPECT_EQ(e.status, 2) << r.nome();
      EXPECT_EQ(e.saida, "") << r.nome();
      EXPECT_EQ(e.erros.substr(0, e.erros.find('\n') + 1), "validar-ie: " + motivo) << r.nome();
      continue;
    }
    const struct {
      const char* veredito;
      int status;
      const char* linha;
    } saidas[] = {
        {"valida", 0, "A IE fornecida foi validada.\n"},
        {"invalida", 1, "A IE fornecida não foi validada.\n"},
        {"erro", 3, "Um erro foi encontrado no processo de validação.\n"},
        {"vazia", 3, "Um erro foi encontrado no processo de validação.\n"},
        {"isento", 4, "isento\n"},
    };
    const auto s = std::find_if(std::begin(saidas), std::end(saidas), [&](const auto& s) { return s.veredito == r.veredito; });
    ASSERT_NE(s, std::end(saidas)) << r.nome() << ": no such verdict";
    EXPECT_EQ(e.status, s->status) << r.nome();
    EXPECT_EQ(e.saida, s->linha + motivo) << r.nome();
    EXPECT_EQ(e.erros, "") << r.nome();
  }
}

// The same table as a batch of each rule set: every record back as it came,
// with the table's verdict and reason, byte for byte.
TEST(ValidarIe, RespostasEmLote) {
  for (const char* regras : {"vigentes", "classicas"}) {
    std::string entrada;
    std::vector<std::string> esperadas;
    std::map<std::string, int> contagem;
    for (const Resposta& r : Ler_Respostas()) {
      if (r.regras != regras) continue;
      entrada += r.uf + '\t' + r.ie + '\n';
      esperadas.push_back(r.uf + '\t' + r.ie + '\t' + r.veredito + '\t' + r.motivo + '\n');
      ++contagem[r.veredito];
    }
    const Execucao e = rodar({"--regras", regras, "--explica", "-"}, entrada);
    std::size_t de = 0;
    for (const std::string& esperada : esperadas) {
      const std::size_t ate = e.saida.find('\n', de);
      ASSERT_NE(ate, std::string::npos) << regras << ": fewer records than the table";
      EXPECT_EQ(e.saida.substr(de, ate + 1 - de), esperada) << regras;
      de = ate + 1;
    }
    EXPECT_EQ(e.saida.size(), de) << regras << ": more records than the table";
    const int linhas = static_cast<int>(esperadas.size());
    const auto n = [&](const char* v) { return std::to_string(contagem[v]) + ' ' + v; };
    EXPECT_EQ(e.erros, "validar-ie: " + std::to_string(linhas) + " linhas: " + n("valida") + ", " + n("invalida") + ", " +
                           n("erro") + ", " + n("isento") + (contagem["vazia"] ? ", " + n("vazia") : "") + "\n");
    EXPECT_EQ(e.status, contagem["valida"] + contagem["isento"] == linhas ? 0 : 1) << regras;
  }
}

TEST(ValidarIe, Gera) {
  // A fixed seed makes the run repeatable. The two runs compared below must give the same bytes
  // although the options change order, the state changes case and values follow an equals sign.
  const Execucao e = rodar({"--gera", "SP", "20", "--semente", "5"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(std::count(e.saida.begin(), e.saida.end(), '\n'), 20);
  EXPECT_EQ(e.saida, rodar({"--semente", "5", "--gera", "sp", "20"}).saida);
  EXPECT_EQ(e.saida, rodar({"--semente=5", "--gera=SP", "20"}).saida);
  std::istringstream linhas(e.saida);
  // Collects the distinct line lengths: twelve digits with three dots make 15, and
  // P-00000000.0/000 makes 16. Both forms must turn up among these twenty numbers, so a change in
  // how the seed is used may break this without any number being wrong.
  std::set<std::size_t> tamanhos;
  for (std::string l; std::getline(linhas, l);) {
    tamanhos.insert(l.size());
    EXPECT_EQ(rodar({"SP", l}).status, 0) << l;
  }
  EXPECT_EQ(tamanhos, (std::set<std::size_t>{15, 16}));  // 000.000.000.000 and P-00000000.0/000
  const Execucao digitos = rodar({"--gera", "RO", "3", "--so-digitos", "--semente", "1"});
  // Each line is fourteen digits and its line end, 15 bytes, so three lines make 45. Under the
  // classic rules nine digits and a line end make 10 bytes, 30 in all.
  EXPECT_EQ(digitos.saida.size(), 3 * 15u);  // fourteen digits in the rules in force
  EXPECT_EQ(rodar({"--regras", "classicas", "--gera", "RO", "3", "--so-digitos"}).saida.size(), 3 * 10u);
  EXPECT_EQ(digitos.saida.find_first_not_of("0123456789\n"), std::string::npos);
  EXPECT_EQ(rodar({"--gera", "XX"}).status, 2);
  EXPECT_EQ(rodar({"--gera", "SP", "muitos"}).status, 2);
  EXPECT_EQ(rodar({"--gera", "SP", "--semente"}).status, 2);
}

TEST(ValidarIe, DetectaEFormata) {
  const Execucao d = rodar({"--regras", "classicas", "--detecta", "07.229.710/282-36"});
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.saida, "AC\nDF\nRO\n");
  EXPECT_EQ(rodar({"--detecta", "07.229.710/282-36"}).saida, "DF\n");  // AC's prefix is 01 today, RO's fourteen digits
  for (const char* sem_digitos : {"", "abc", "ISENTO", "P-./"}) {
    const Execucao s = rodar({"--detecta", sem_digitos});
    EXPECT_EQ(s.status, 3) << sem_digitos;
    EXPECT_EQ(s.saida, "");
    EXPECT_EQ(s.erros, "validar-ie: o número não tem nenhum dígito\n");
  }
  EXPECT_EQ(rodar({"--detecta", "12345"}).status, 1);
  EXPECT_EQ(rodar({"--detecta", "12345"}).saida, "");

  const Execucao f = rodar({"--formata", "mg", "0623079040081"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.saida, "062.307.904/0081\n");
  const Execucao curto = rodar({"--formata", "MG", "062307904008"});
  EXPECT_EQ(curto.status, 1);
  EXPECT_EQ(curto.saida, "");
  EXPECT_EQ(curto.erros, "validar-ie: o formato de MG tem 13 dígitos; o número tem 12\n");
  EXPECT_EQ(rodar({"--formata", "PE", "123"}).erros, "validar-ie: os formatos de PE têm 9 ou 14 dígitos; o número tem 3\n");
  EXPECT_EQ(rodar({"--formata", "PE", "x./"}).status, 3);  // no digit
  EXPECT_EQ(rodar({"--formata", "XX", "1"}).status, 2);
  EXPECT_EQ(rodar({"--formata", "SP"}).status, 2);
}

// --formata follows --regras; in the rules in force each form has its own
// layout, and what it writes still passes.
TEST(ValidarIe, FormataPelasRegras) {
  struct {
    std::vector<std::string> args;
    const char* saida;
  } casos[] = {
      {{"SP", "P011004243002"}, "P-01100424.3/002"},
      {{"sp", "p-01100424.3/002"}, "P-01100424.3/002"},
      {{"PE", "032141840"}, "0321418-40"},
      {{"TO", "290227836"}, "290227836"},
      {{"BA", "427171134"}, "4271711-34"},
      {{"RO", "78774970035784"}, "7877497003578-4"},
      {{"RN", "2091898872"}, "20.9.189.887-2"},
      {{"--regras", "classicas", "PE", "18100100000049"}, "18.1.001.0000004-9"},
  };
  for (auto& c : casos) {
    std::vector<std::string> args{"--formata"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 0) << c.saida;
    EXPECT_EQ(e.saida, std::string(c.saida) + "\n");
    // Checks the formatted text under the options that formatted it: all the row's arguments but
    // the last, then the new form. The classic PE row becomes --regras classicas PE
    // 18.1.001.0000004-9.
    std::vector<std::string> conferir(c.args.begin(), c.args.end() - 1);
    conferir.push_back(c.saida);
    EXPECT_EQ(rodar(conferir).status, 0) << c.saida;
  }
  // The classic rules have one layout per state, and no letter.
  EXPECT_EQ(rodar({"--regras=classicas", "--formata", "PE", "032141840"}).status, 1);
  // The fourteen digits that RO takes in the rules in force fit no classic layout, just as PE's
  // nine do not.
  EXPECT_EQ(rodar({"--regras=classicas", "--formata", "RO", "78774970035784"}).status, 1);
}

// Whatever --gera makes, --formata gives back as it was written.
TEST(ValidarIe, FormataOQueGeraFaz) {
  for (const char* regras : {"vigentes", "classicas"}) {
    for (const char* uf : {"SP", "PE", "BA", "TO", "RN", "RO", "MT"}) {
      // The two runs differ just in --so-digitos. With the same seed they make the same numbers,
      // so line by line one holds the formatted text and the other the digits it must come from.
      const Execucao g = rodar({"--regras", regras, "--gera", uf, "4", "--semente", "3"});
      const Execucao d = rodar({"--regras", regras, "--gera", uf, "4", "--semente", "3", "--so-digitos"});
      std::istringstream formatados(g.saida), numeros(d.saida);
      std::string f, n;
      int linhas = 0;
      while (std::getline(formatados, f) && std::getline(numeros, n)) {
        ++linhas;
        EXPECT_EQ(rodar({"--regras", regras, "--formata", uf, n}).saida, f + "\n") << regras << ' ' << uf;
      }
      // The loop stops at the shorter output, so without this count an empty run would pass with
      // nothing compared.
      EXPECT_EQ(linhas, 4);
    }
  }
}

TEST(ValidarIe, RegrasVigentes) {
  EXPECT_EQ(rodar({"PE", "0321418-40"}).status, 0);  // the command line's default
  EXPECT_EQ(rodar({"--regras", "vigentes", "PE", "0321418-40"}).status, 0);
  EXPECT_EQ(rodar({"--regras", "classicas", "PE", "0321418-40"}).status, 1);
  EXPECT_EQ(rodar({"--regras=Clássicas", "PE", "0321418-40"}).status, 1);  // in any case, with the accent
  EXPECT_EQ(rodar({"--regras", "antigas", "PE", "0321418-40"}).status, 2);
  const Execucao e = rodar({"--regras", "vigentes", "--explica", "-"}, "SP\tP-01100424.3/002\nRO\t00000123456781\n");
  EXPECT_EQ(e.saida, "SP\tP-01100424.3/002\tvalida\t\nRO\t00000123456781\tinvalida\tdígito verificador 14: esperado 9, encontrado 1\n");
  EXPECT_EQ(rodar({"--regras", "vigentes", "--detecta", "P-01100424.3/002"}).saida, "SP\n");
  const Execucao g = rodar({"--regras", "vigentes", "--gera", "PE", "30", "--semente", "2"});
  std::istringstream linhas(g.saida);
  std::set<std::size_t> tamanhos;
  for (std::string l; std::getline(linhas, l);) {
    tamanhos.insert(l.size());
    EXPECT_EQ(rodar({"--regras", "vigentes", "PE", l}).status, 0) << l;
  }
  EXPECT_EQ(tamanhos, (std::set<std::size_t>{10, 18}));  // 0321418-40 and 18.1.001.0000004-9
  EXPECT_EQ(rodar({"--regras", "novas", "PE", "1"}).status, 2);
  EXPECT_EQ(rodar({"--regras"}).status, 2);
  EXPECT_EQ(rodar({"-"}, "PE\t0321418-40\n").saida, "PE\t0321418-40\tvalida\n");
  EXPECT_EQ(rodar({"--regras=classicas", "-"}, "PE\t0321418-40\n").saida, "PE\t0321418-40\tinvalida\n");
}

// "--opção=valor" as well as "--opção valor"; a flag takes no value.
TEST(ValidarIe, OpcaoComIgual) {
  EXPECT_EQ(rodar({"--regras=classicas", "PE", "0321418-40"}).status, 1);
  EXPECT_EQ(rodar({"--regras=vigentes", "PE", "0321418-40"}).status, 0);
  EXPECT_EQ(rodar({"--gera=PE", "3", "--semente=8"}).saida, rodar({"--gera", "PE", "3", "--semente", "8"}).saida);
  EXPECT_EQ(rodar({"--formata=SP", "790443516292"}).saida, "790.443.516.292\n");
  EXPECT_EQ(rodar({"--detecta=790443516292"}).saida, "SP\n");
  // Covers an empty value, an unknown or non-numeric value, and a value given to a flag. All are
  // refused before anything is printed.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--regras="}, {"--regras=novas", "SP", "1"}, {"--semente=", "--gera", "SP"}, {"--semente=x", "--gera", "SP"},
           {"--explica=sim", "SP", "1"}, {"--help=1"}, {"--so-digitos=1", "--gera", "SP"}}) {
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 2) << args[0];
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find("validar-ie --help"), std::string::npos) << args[0];
  }
}

// Every command takes the state code in any case.
TEST(ValidarIe, EstadoEmQualquerCaixa) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--mascara", "@"}, {"--gera", "@", "3", "--semente", "4"}, {"--formata", "@", "032141840"},
           {"--explica", "@", "0321418-41"}, {"--regras=classicas", "@", "18.1.001.0000004-9"}}) {
    // The @ stands for the state. std::replace compares whole arguments, so the other strings in
    // the list are left alone.
    std::vector<std::string> maiusculas = args, minusculas = args, mista = args;
    std::replace(maiusculas.begin(), maiusculas.end(), std::string("@"), std::string("PE"));
    std::replace(minusculas.begin(), minusculas.end(), std::string("@"), std::string("pe"));
    std::replace(mista.begin(), mista.end(), std::string("@"), std::string("pE"));
    const Execucao esperado = rodar(maiusculas);
    // Without output here the comparisons below could pass on two empty strings.
    EXPECT_NE(esperado.saida, "") << args[0];
    for (const auto& outra : {minusculas, mista}) {
      const Execucao e = rodar(outra);
      EXPECT_EQ(e.status, esperado.status) << args[0];
      EXPECT_EQ(e.saida, esperado.saida) << args[0];
    }
  }
}

// A state code alone, that names no file: the number was forgotten.
TEST(ValidarIe, NumeroEsquecido) {
  for (const char* uf : {"SP", "sp", "Pe"}) {
    const Execucao e = rodar({uf});
    EXPECT_EQ(e.status, 2) << uf;
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find("falta o NUMERO depois da UF"), std::string::npos) << e.erros;
    // The hint must replace the missing-file message, not come beside it. XY, which is no state,
    // gets that message instead.
    EXPECT_EQ(e.erros.find("arquivo"), std::string::npos) << e.erros;
  }
  EXPECT_NE(rodar({"XY"}).erros.find("arquivo não encontrado: XY"), std::string::npos);
  // A file of that name is read as a batch.
  const std::string pasta = testing::TempDir() + "numero-esquecido/";
  ::mkdir(pasta.c_str(), 0700);
  std::ofstream(pasta + "SP") << "SP\t790443516292\n";
  // Run from `pasta`, where the argument SP names a real file; the file then wins over the state
  // code.
  const Execucao lote = rodar({"SP"}, "", Destino::pipe, pasta);
  EXPECT_EQ(lote.status, 0);
  EXPECT_EQ(lote.saida, "SP\t790443516292\tvalida\n");
}

// Every mode but the batch, with output that cannot be written: a full
// disk, a closed standard output, a closed pipe under SIGPIPE (ended quietly
// by the signal, as coreutils are), a closed pipe with SIGPIPE ignored.
TEST(ValidarIe, EscritaQueFalha) {
  const std::vector<std::vector<std::string>> modos{
      {"--gera", "SP", "100000000"}, {"--gera", "SP"}, {"SP", "790443516292"}, {"SP", "1"}, {"SP", "ISENTO"},
      {"--explica", "AC", "1"}, {"--mascara", "SP"}, {"--detecta", "790443516292"}, {"--formata", "SP", "790443516292"},
      {"--help"}, {"--version"}};
  for (const auto& args : modos) {
    const Execucao cheio = rodar(args, "", Destino::cheio);
    EXPECT_EQ(cheio.status, 2) << args[0] << ' ' << args.back();
    EXPECT_EQ(cheio.erros, "validar-ie: erro ao escrever: não há mais espaço no disco\n");

    const Execucao nenhum = rodar(args, "", Destino::nenhum);
    EXPECT_EQ(nenhum.status, 2) << args[0] << ' ' << args.back();
    EXPECT_EQ(nenhum.erros, "validar-ie: erro ao escrever: a saída ou a entrada está fechada\n");

    const Execucao sinal = rodar(args, "", Destino::fechado);
    EXPECT_EQ(sinal.sinal, SIGPIPE) << args[0] << ' ' << args.back();
    EXPECT_EQ(sinal.erros, "");

    const Execucao sem_sinal = rodar(args, "", Destino::fechado_sem_sinal);
    EXPECT_EQ(sem_sinal.status, 2) << args[0] << ' ' << args.back();
    EXPECT_EQ(sem_sinal.erros, "validar-ie: erro ao escrever: a saída foi fechada pelo programa que a lia\n");
  }
}

TEST(ValidarIe, VersaoDoProjeto) {
  const Execucao e = rodar({"--version"});
  EXPECT_EQ(e.status, 0);
  // The pieces are joined by the compiler, so CKIE_VERSAO has to be a string literal.
  EXPECT_EQ(e.saida, "validar-ie " CKIE_VERSAO "\n");
}

}  // namespace

namespace {

// The records of a batch's input or output, as UTF-8 with LF line ends
// (UTF-16 and CR-only files turned so), each without its line end.
std::vector<std::string> registros(std::string s) {
  if (s.starts_with("\xFF\xFE")) {  // UTF-16 LE; the fixtures keep to the BMP
    std::string u;
    // Starts after the two-byte mark and takes one 16-bit unit at a time; an odd last byte is
    // dropped.
    for (std::size_t i = 2; i + 1 < s.size(); i += 2) {
      // The low byte comes first. The casts to unsigned char keep bytes of 0x80 and above from
      // turning negative and setting the high bits. The bytes E3 00 give 0xE3, which the two-byte
      // branch below writes as C3 A3.
      const unsigned c = static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8;
      if (c < 0x80) u += static_cast<char>(c);
      else if (c < 0x800) u += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
      else u += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    s = u;
  }
  // Comes after the UTF-16 step, whose own mark is already skipped. A mark left on the first
  // record of just one side would break the prefix comparison.
  if (s.starts_with("\xEF\xBB\xBF")) s.erase(0, 3);
  // Applies just when there is no LF at all, so a CRLF file keeps its CRs, which are trimmed from
  // each record below.
  if (s.find('\n') == std::string::npos) std::replace(s.begin(), s.end(), '\r', '\n');
  std::vector<std::string> r;
  ckie::lote::Varredor v;
  // `n` is set in the body before the step adds it to `feito`. One Varredor serves the whole text,
  // called on what remains each time.
  for (std::size_t feito = 0, n; feito < s.size(); feito += n) {
    n = v.fim(std::string_view(s).substr(feito));
    // No end found means the last record lacks a line end, so it takes all that is left.
    if (n == std::string_view::npos) n = s.size() - feito;
    std::string_view um = std::string_view(s).substr(feito, n);
    while (!um.empty() && (um.back() == '\n' || um.back() == '\r')) um.remove_suffix(1);
    // Copies the text, since the view points into the local `s`. A blank record is kept as an
    // empty string, or the input and output counts would not match.
    r.emplace_back(um);
  }
  return r;
}

// Real-looking exports, each checked byte for byte, from the file and from
// standard input: one output record for each input record, in order, each
// the input record as it came, then its verdict.
TEST(ValidarIe, Planilhas) {
  const std::vector<Planilha> casos = Planilhas();
  // Ler_Arquivo gives an empty string for a file it cannot open, so a missing table would yield no
  // cases and the loop would pass without testing anything.
  ASSERT_GE(casos.size(), 20u);
  for (const Planilha& c : casos) {
    std::vector<std::string> args = c.opcoes;
    args.push_back(c.arquivo);
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, c.status) << c.arquivo << ": " << e.erros;
    // Compares inside EXPECT_TRUE so that a mismatch prints at most the first 2000 bytes, not two
    // whole files.
    EXPECT_TRUE(e.saida == Ler_Arquivo(c.saida)) << c.arquivo << ":\n" << e.saida.substr(0, 2000);
    args.pop_back();  // not `back() = "-"`: GCC 12 warns falsely of an overlap there
    args.emplace_back("-");
    // Standard input carries no file name, so equal output shows that the name has no part in the
    // result.
    EXPECT_TRUE(rodar(args, Ler_Arquivo(c.arquivo)).saida == e.saida) << c.arquivo;
    if (c.status == 2) {  // a usage error: nothing written, and why said
      EXPECT_EQ(e.saida, "");
      EXPECT_NE(e.erros.find("validar-ie --help"), std::string::npos) << e.erros;
      continue;
    }
    const std::vector<std::string> entrada = registros(Ler_Arquivo(c.arquivo)), saida = registros(e.saida);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(saida.size(), entrada.size()) << c.arquivo;
    for (std::size_t i = 0; i < entrada.size(); ++i)
      EXPECT_TRUE(saida[i].size() > entrada[i].size() && saida[i].starts_with(entrada[i]))
          << c.arquivo << ", registro " << i << ": " << saida[i];
  }
}

TEST(ValidarIe, LoteSemComoSaberAsColunas) {
  // Neither file lets the program find the columns: the first has no header, and the second lacks
  // the names asked for. It must refuse and point to --uf rather than guess.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {std::string(PLANILHAS) + "sem_cabecalho.csv"},
           {"--uf", "UF", "--ie", "IE", std::string(PLANILHAS) + "por_posicao.csv"}}) {
    const Execucao e = rodar(args);
    EXPECT_EQ(e.status, 2) << args[0];
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find("--uf"), std::string::npos) << e.erros;
    EXPECT_NE(e.erros.find("validar-ie --help"), std::string::npos);
  }
  // An option without its value, a column 0 and the separator | are all usage errors, even with
  // good input waiting.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--uf", "-"}, {"--ie"}, {"--uf", "0", "--ie", "1", "-"}, {"--separador", "|", "-"}, {"--separador"}}) {
    const Execucao e = rodar(args, "SP;790443516292\n");
    EXPECT_EQ(e.status, 2) << args[0];
    EXPECT_EQ(e.saida, "");
  }
  const Execucao tab = rodar({"--separador", "tab", "-"}, "SP;790443516292\n");
  // With tab forced, the whole line is one field. The absent number column is filled in as empty,
  // hence two tabs before the verdict, and the line as a whole names no state.
  EXPECT_EQ(tab.saida, "SP;790443516292\t\terro\n");
  EXPECT_EQ(rodar({"--separador", ";", "-"}, "SP;790443516292\n").saida, "SP;790443516292;valida\n");
}

// A child with the given standard input and output, standard error to a
// pipe. Pipes are made close-on-exec, so that no other child holds them open.
struct Filho {
  pid_t pid;
  // Read end of the child's standard error. The test owns it and gives it up to ler_tudo, which
  // closes it.
  int erros;
};

// Does not wait for the child. The caller still owns its copies of `entrada` and `saida`, and must
// close its end of a pipe when the other side has to see the end of file.
Filho lancar(std::vector<std::string> args, int entrada, int saida, bool sem_sigpipe = false) {
  int err[2];
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (sem_sigpipe) std::signal(SIGPIPE, SIG_IGN);  // as under service managers
    ::dup2(entrada, 0);
    ::dup2(saida, 1);
    ::dup2(err[1], 2);
    ::close(err[0]);
    // The copies made by dup2 lack the close-on-exec flag, so 0, 1 and 2 survive the exec while
    // flagged originals close there.
    Executar_Validar_Ie(args);
  }
  ::close(err[1]);
  return {pid, err[0]};
}

// Waits for the child, killing it after 30 s so that a hang fails the test.
int esperar(pid_t pid) {
  int status = 0;
  // 3000 rounds of 10 ms make the 30 s.
  for (int i = 0; i < 3000; ++i) {
    // With WNOHANG waitpid gives 0 while the child runs. Death by a signal is returned negative,
    // so being killed by SIGTERM (-15) differs from exiting with 143.
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ADD_FAILURE() << "validar-ie did not stop";
  return -1;
}

// An endless input: `yes` writing one record over and over.
FILE* sem_fim(const char* registro) { return ::popen((std::string("exec yes '") + registro + "'").c_str(), "r"); }

// After a failed write the batch stops at once, even on an endless input.
TEST(ValidarIe, LoteParaAoFalharAEscrita) {
  {  // a full disk
    const int cheio = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(cheio, 0);
    for (bool infinita : {false, true}) {
      FILE* yes = infinita ? sem_fim("SP;790443516292") : nullptr;
      char modelo[] = "/tmp/validar-ie-entrada-XXXXXX";
      const int arquivo = ::mkstemp(modelo);
      ::unlink(modelo);
      ASSERT_EQ(::write(arquivo, "SP;790443516292\n", 16), 16);
      ::lseek(arquivo, 0, SEEK_SET);
      const Filho f = lancar({"-"}, infinita ? ::fileno(yes) : arquivo, cheio);
      const std::string erros = ler_tudo(f.erros);
      EXPECT_EQ(esperar(f.pid), 2);
      EXPECT_EQ(erros, "validar-ie: erro ao escrever: não há mais espaço no disco\n");
      ::close(arquivo);
      if (yes) ::pclose(yes);
    }
    ::close(cheio);
  }
  {  // a closed pipe, SIGPIPE ignored
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::close(out[0]);
    FILE* yes = sem_fim("SP;790443516292");
    const Filho f = lancar({"-"}, ::fileno(yes), out[1], true);
    ::close(out[1]);
    const std::string erros = ler_tudo(f.erros);
    EXPECT_EQ(esperar(f.pid), 2);
    EXPECT_EQ(erros, "validar-ie: erro ao escrever: a saída foi fechada pelo programa que a lia\n");
    ::pclose(yes);
  }
}

// A signal mid-run: whole records only, the counts of what was written, 128 + signal.
TEST(ValidarIe, LoteInterrompido) {
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    FILE* yes = sem_fim("RJ;12345674");
    const Filho f = lancar({"-"}, ::fileno(yes), out[1]);
    ::close(out[1]);
    std::string saida;
    char b[65536];
    // Each answer is 19 bytes with its line end, so this takes nearly 15,800 records before the
    // signal: the batch is well under way, and the endless input keeps it from finishing first.
    for (ssize_t n; saida.size() < 300000 && (n = ::read(out[0], b, sizeof b)) > 0;) saida.append(b, static_cast<std::size_t>(n));
    ::kill(f.pid, sinal);
    // Drains the pipe before waiting, since a child blocked on a full pipe could not finish its
    // last write.
    saida += ler_tudo(out[0]);
    const std::string erros = ler_tudo(f.erros);
    // The program has to catch the signal and exit by itself: SIGTERM gives 143, while dying of it
    // would give -15.
    EXPECT_EQ(esperar(f.pid), 128 + sinal);
    ::pclose(yes);
    const std::size_t registros = static_cast<std::size_t>(std::count(saida.begin(), saida.end(), '\n'));
    EXPECT_GT(registros, 0u);
    std::istringstream linhas(saida);
    std::size_t inteiros = 0;
    for (std::string l; std::getline(linhas, l);) inteiros += l == "RJ;12345674;valida";
    // A torn record fails here: cut before its line end it upsets the balance between whole lines
    // and line ends, and cut elsewhere it does not match the text.
    EXPECT_EQ(inteiros, registros);
    EXPECT_EQ(saida.back(), '\n');
    const std::string n = std::to_string(registros);
    // The totals must equal the records that reached the pipe, so one that was checked but not
    // written may not be counted.
    EXPECT_EQ(erros, "validar-ie: " + n + " linhas: " + n + " valida, 0 invalida, 0 erro, 0 isento\n"
                     "validar-ie: interrompido pelo sinal " + std::to_string(sinal) + "\n");
  }
}

// Fed slowly through a pipe, each answer comes as its record is read, on one
// thread or several.
TEST(ValidarIe, LoteRespondeACadaRegistro) {
  for (const std::vector<std::string>& opcoes : {std::vector<std::string>{}, {"-j", "4"}}) {
    SCOPED_TRACE(opcoes.empty() ? "-j 1" : "-j 4");
    int in[2], out[2];
    // Without close-on-exec the child would inherit in[1], the write end of its own input, and
    // would never see the end of file.
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> args = opcoes;
    args.insert(args.end(), {"--explica", "-"});
    const Filho f = lancar(args, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    // The header is answered too, with names for the two new columns. The last record ends in CRLF
    // amid LF ones, and its answer must keep that ending.
    const std::string registros[] = {"UF;IE\n", "SP;790443516292\n", "AC;01.649.858/463-84\r\n"};
    const std::string respostas[] = {"UF;IE;veredito;motivo\n", "SP;790443516292;valida;\n",
                                     "AC;01.649.858/463-84;invalida;dígito verificador 13: esperado 3, encontrado 4\r\n"};
    // The next record is sent after the answer to the one before has come, so a program that
    // waited to fill a block or give each thread work would stall here.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(::write(in[1], registros[i].data(), registros[i].size()), static_cast<ssize_t>(registros[i].size()));
      std::string chegou;
      while (chegou.size() < respostas[i].size()) {
        pollfd p{out[0], POLLIN, 0};
        // Gives up after 30 s without data, so a missing answer fails the test instead of hanging
        // it.
        ASSERT_EQ(::poll(&p, 1, 30000), 1) << "no answer to " << registros[i];
        char b[256];
        const ssize_t n = ::read(out[0], b, sizeof b);
        // Zero bytes would mean that the program closed its output before answering.
        ASSERT_GT(n, 0);
        chegou.append(b, static_cast<std::size_t>(n));
      }
      // An answer may come in pieces, so the loop gathers up to the expected length; comparing the
      // whole then catches wrong text as well as bytes sent too many.
      EXPECT_EQ(chegou, respostas[i]);
    }
    ::close(in[1]);
    EXPECT_EQ(ler_tudo(out[0]), "");
    // Three records went in but the header is not counted, so the total is 2 lines.
    EXPECT_EQ(ler_tudo(f.erros), "validar-ie: 2 linhas: 1 valida, 1 invalida, 0 erro, 0 isento\n");
    EXPECT_EQ(esperar(f.pid), 1);
  }
}

}  // namespace
