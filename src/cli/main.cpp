// validar-ie: checks state registration numbers from the command line, one
// at a time or by the million; also makes, recognises and formats them.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CKIE.h"
#include "lote.h"
#include "paralelo.h"
#include "plataforma.h"
#if defined(IE_PASTAS)
#include "pasta.h"
#include "planilha.h"
#endif

namespace {

// `--help` writes this text as it stands, so a changed option, default or exit status has to be
// changed here too: the 4 MiB repeat `grande` in `trabalhadores_padrao`, the status 4 repeats
// `saida_isento`.
constexpr std::string_view ajuda = R"(Uso:
  validar-ie [--explica] UF NUMERO   confere um número
  validar-ie [opções] ARQUIVO        confere os registros de uma planilha CSV ou TSV
  validar-ie [opções] -              o mesmo, lendo da entrada padrão
  validar-ie [opções] PASTA -o SAIDA confere uma planilha .xlsx ou .ods; SAIDA é
                                     uma cópia dela com o veredito (.xlsx ou .ods)
                                     ou um CSV (.csv; .tsv com tabulação)
  validar-ie --mascara UF            mostra a máscara de entrada do estado
  validar-ie --gera UF [N]           gera N números válidos do estado (1 sem N)
  validar-ie --detecta NUMERO        lista os estados que aceitam o número
  validar-ie --formata UF NUMERO     escreve o número no formato do estado

O NUMERO pode vir com os separadores da máscara (pontos, traços, barras).

No lote, cada registro de entrada dá um registro de saída, na ordem: o
registro como veio, byte a byte, e o veredito (valida, invalida, erro;
isento para o NUMERO "ISENTO" de um estado conhecido; vazia para um número
vazio ou NULL) como novo campo, no separador, nas aspas e na codificação do
arquivo (UTF-8, Windows-1252 ou UTF-16). O separador (tabulação, ";" ou ",")
vem do primeiro registro. Com dois campos, são UF e NUMERO, em qualquer
ordem; com mais, as colunas vêm do cabeçalho (UF, Estado, IE, Inscr. Est.,
Inscrição Estadual...) ou de --uf e --ie. A UF vale também por extenso ou
pelo código do IBGE. O cabeçalho passa adiante com as colunas novas; as
contagens vão para a saída de erros.

Opções (as que levam valor: "--opção valor" ou "--opção=valor"):
  --explica, --explain   diz por que o número não foi validado
  --regras R             vigentes (o padrão): as regras em vigor hoje, onde
                         os estados mudaram seus números; ou classicas
  --uf COLUNA            no lote, a coluna da UF: nome no cabeçalho ou posição (1, 2...)
  --ie COLUNA            no lote, a coluna do número, do mesmo modo
  --separador S          no lote, o separador: tab, ";" ou ","
  --planilha NOME        numa pasta .xlsx ou .ods, a planilha (o padrão: a primeira);
                         as colunas também por letras (--ie C)
  -o SAIDA, --saida=SAIDA  escreve em SAIDA (que só aparece completa) em vez da
                         saída padrão; de uma pasta, -o é obrigatório
  --codificacao C        no lote, a codificação: utf-8, cp1252 ou utf-16
                         (o padrão: a do início do arquivo)
  --completar-zeros      no lote, valida o número a que só faltam zeros à esquerda
  -j N, --jobs=N         no lote, julga em N threads (a saída é a mesma, na mesma
                         ordem); o padrão: todos os processadores para um arquivo
                         de mais de 4 MiB, 1 para um arquivo menor ou um pipe
  --so-digitos           com --gera, escreve só os dígitos (e o P do produtor rural)
  --semente S            com --gera, a semente (a mesma dá os mesmos números)
  -h, --help)"
#if defined(_WIN32)
", /?    "
#else
"        "
#endif
R"(     mostra esta ajuda
  --version              mostra a versão

Situação de saída: 0 válida (no lote, todas válidas, isentas ou em branco; em
--detecta, algum estado aceita); 1 não validada (no lote, alguma não;
em --formata, o número não cabe no formato); 2 uso, leitura ou escrita
incorretos (também um estado desconhecido ou um arquivo que não é uma
planilha); 3 o número não tem nenhum dígito; 4 numa conferência de um
número, ISENTO de um estado conhecido. )"
#if defined(_WIN32)
R"(Com a saída num pipe já fechado
(um "| more" encerrado), 2. No lote interrompido por Ctrl-C, 130 (por
Ctrl-Break, 149), depois de escrever o que já julgou. A UF vale em
maiúsculas ou minúsculas.
)";
#else
R"(Com a saída num pipe já fechado,
termina em silêncio pelo sinal SIGPIPE (com SIGPIPE ignorado, com 2).
No lote interrompido por um sinal (INT, TERM, HUP), 128 + o sinal, depois
de escrever o que já julgou. A UF vale em maiúsculas ou minúsculas.
)";
#endif

// Messages to standard error, through the system layer (on Windows a
// console shows them as UTF-16).
[[gnu::format(printf, 1, 2)]] void avisar(const char* formato, ...) {
  std::va_list a, b;
  va_start(a, formato);
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, formato, a);
  va_end(a);
  std::string s(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), formato, b);
  va_end(b);
  s.pop_back();
  ckie::lote::Escrever_Tudo(2, s);
}

std::string descrever(int erro) { return ckie::plataforma::Descrever_Erro(erro); }

#if defined(_WIN32)
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// Started with a double-click: a console of its own that would close at once.
constexpr std::string_view dois_cliques = R"(O validar-ie confere inscrições estaduais na linha de comando. Abra o
Prompt de Comando (ou o PowerShell) e digite, por exemplo:

  validar-ie SP 790.443.516.292
  validar-ie clientes.csv
  validar-ie clientes.xlsx -o conferidos.xlsx

"validar-ie --help" mostra todas as opções. Para conferir um número no
navegador, abra o validador-ie.html, que vem junto.

Tecle Enter para fechar esta janela.
)";

int uso(std::string_view mensagem) {
  avisar("validar-ie: %.*s\nUse \"validar-ie --help\" para ver as opções.\n", static_cast<int>(mensagem.size()),
         mensagem.data());
  return 2;
}

// Standard output, buffered here and every write checked: after the first
// failure nothing more is written, and `terminar` reports it. A terminal
// gets each line as it comes.
int erro_escrita = 0;
std::string pendente;

void despejar() {
  if (erro_escrita == 0 && !pendente.empty()) erro_escrita = ckie::lote::Escrever_Tudo(ckie::plataforma::saida_padrao, pendente);
  pendente.clear();
}

bool escrever(std::string_view s) {
  if (erro_escrita != 0) return false;
  pendente.append(s);
  static const bool terminal = ckie::plataforma::Terminal(ckie::plataforma::saida_padrao);
  if (pendente.size() >= std::size_t{1} << 16 || (terminal && s.ends_with('\n'))) despejar();
  return erro_escrita == 0;
}
bool linha(std::string_view s) { return escrever(s) && escrever("\n"); }

// Flushes standard output: `status`, or 2 when a write failed.
int terminar(int status) {
  despejar();
  if (erro_escrita == 0) return status;
  avisar("validar-ie: erro ao escrever: %s\n", descrever(erro_escrita).c_str());
  return 2;
}

void imprimir_contagem(const ckie::lote::Contagem& c) {
  const auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  // The new counts only when there are such records: the usual line stays as it was.
  const std::string vazia = c.vazia > 0 ? ", " + std::to_string(c.vazia) + " vazia" : "";
  const std::string em_branco = c.em_branco > 0 ? ", " + std::to_string(c.em_branco) + " em branco" : "";
  avisar("validar-ie: %llu linhas: %llu valida, %llu invalida, %llu erro, %llu isento%s%s\n", n(c.linhas()), n(c.valida),
         n(c.invalida), n(c.erro), n(c.isento), vazia.c_str(), em_branco.c_str());
}

// Compares sums instead of looking for bad records: 10 lines with 9 valida and 1 isento give 10 =
// 10, so 0; with 8 valida, 1 isento and 1 invalida it is 10 against 9, so 1. An input without
// records gives 0.
int status_do_lote(const ckie::lote::Contagem& c) { return c.linhas() == c.valida + c.isento + c.em_branco ? 0 : 1; }

bool conhecido(std::string_view uf) { return ckie::Ler_Estado(uf) >= 0; }

// The engine's reason for a state it cannot read: "estado desconhecido: «XX»".
std::string desconhecido(std::string_view uf) { return ckie::Explicar(ckie::Analisar("0", uf)); }

// Separators don't count: "12.345-6" has 6 digits. The range test, unlike std::isdigit, is also
// defined for negative char values, which UTF-8 bytes can be.
std::size_t digitos(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

constexpr int saida_isento = 4;

// The whole text has to be the number: "12x" stops at the x and is refused, and so are an empty
// text and a value too large for N. For an unsigned N a sign is refused as well, since from_chars
// reads none there.
template <class N>
bool numero(std::string_view s, N& n) {
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
  return erro == std::errc() && fim == s.data() + s.size();
}

int conferir_um(std::string_view estado, std::string_view inscricao, bool explica, ckie::Regras regras,
                bool completar_zeros) {
  const ckie::Analise a = ckie::Analisar(inscricao, estado, regras, completar_zeros);
  switch (a.veredito) {
    case ckie::Veredito::valida: linha("A IE fornecida foi validada."); break;
    case ckie::Veredito::invalida: linha("A IE fornecida não foi validada."); break;
    case ckie::Veredito::erro:
      if (!a.estado_conhecido) return uso(ckie::Explicar(a));
      [[fallthrough]];
    case ckie::Veredito::vazia: linha("Um erro foi encontrado no processo de validação."); break;
    case ckie::Veredito::isento: linha("isento"); return saida_isento;
  }
  const std::string motivo = ckie::Explicar(a);
  if (explica && !motivo.empty()) linha(motivo);
  switch (a.veredito) {
    case ckie::Veredito::valida: return 0;
    case ckie::Veredito::invalida: return 1;
    default: return 3;
  }
}

// Polled by the reading code through its address, hence volatile and of a type that a signal
// handler may write. Zero means no signal; otherwise it holds the signal's number, which also
// makes the exit status: SIGINT, 2, gives 130.
volatile std::sig_atomic_t sinal_recebido = 0;

// The threads a batch uses unless -j says: every processor for a regular
// file large enough to gain from them; one for a small file, a pipe or a
// terminal, where lines come as they are typed or made.
unsigned trabalhadores_padrao(int fd) {
  constexpr std::uint64_t grande = std::uint64_t{4} << 20;
  std::uint64_t tamanho = 0;
  return ckie::plataforma::Regular(fd, &tamanho) && tamanho > grande ? ckie::lote::Processadores() : 1;
}

#if defined(IE_PASTAS)
// A file beside `destino` that takes its place only when complete, by a
// rename; removed otherwise, so that no half-written output is ever seen.
class Temporario {
 public:
  explicit Temporario(const std::string& destino) : destino_(destino) {
    fd_ = ckie::plataforma::Criar_Temporario(destino + ".validar-ie-", &caminho_);
    if (fd_ < 0) erro_ = errno;
  }
  ~Temporario() {
    liberar();
    if (!caminho_.empty()) ckie::plataforma::Remover(caminho_);
  }
  Temporario(const Temporario&) = delete;
  Temporario& operator=(const Temporario&) = delete;
  int fd() const { return fd_; }
  const std::string& caminho() const { return caminho_; }
  int erro() const { return erro_; }
  // The file left to be written by its name (a workbook's copy, put there
  // by libzip as a new file; on Windows it could not replace one held open).
  void liberar() {
    if (fd_ < 0) return;
    if (const int e = ckie::plataforma::Fechar(std::exchange(fd_, -1)); e != 0 && erro_ == 0) erro_ = e;
  }
  // Puts the file in its place; 0, or the errno of what failed.
  int confirmar() {
    liberar();
    if (erro_ == 0) erro_ = ckie::plataforma::Sincronizar(caminho_);
    if (erro_ == 0) erro_ = ckie::plataforma::Renomear(caminho_, destino_);
    if (erro_ == 0) caminho_.clear();
    return erro_;
  }

 private:
  std::string destino_, caminho_;
  int fd_ = -1, erro_ = 0;
};
#endif

// A batch: the judged records to `saida_fd`, the counts to standard
// error. Interrupted, it writes what it has judged and exits 128 + signal.
int conferir_lote(const std::string& caminho, const ckie::lote::Opcoes& opcoes, unsigned trabalhadores,
                  int saida_fd = ckie::plataforma::saida_padrao) {
  int fd = ckie::plataforma::entrada_padrao;
  if (caminho != "-") {
    fd = ckie::plataforma::Abrir(caminho);
    if (fd < 0) {
      if (errno == ENOENT) {
        avisar("validar-ie: arquivo não encontrado: %s\n", caminho.c_str());
      } else {
        avisar("validar-ie: não foi possível abrir %s: %s\n", caminho.c_str(), descrever(errno).c_str());
      }
      return 2;
    }
  }
  ckie::plataforma::Sinais sinais;
  ckie::plataforma::Capturar(&sinal_recebido, sinais);
  if (trabalhadores == 0) trabalhadores = trabalhadores_padrao(fd);
  ckie::lote::Desfecho d;
  if (trabalhadores == 1) {
    ckie::lote::Saida_Arquivo saida(saida_fd);
    ckie::lote::Leitor leitor(saida, opcoes);
    d.fim = ckie::lote::Ler(fd, leitor, saida, ckie::plataforma::Terminal(saida_fd), &sinal_recebido, &sinais);
    d.erro = errno;
    d.erro_de_uso = leitor.erro_de_uso();
    // What was judged before a read failed is written too, as on several threads.
    if (d.fim != ckie::lote::Fim::uso && !saida.esvaziar() && d.fim != ckie::lote::Fim::leitura) {
      d.fim = ckie::lote::Fim::escrita;
      d.erro = saida.erro();
    }
    d.contagem = leitor.contagem();
  } else {
    ckie::lote::Paralelo p;
    p.trabalhadores = trabalhadores;
    d = ckie::lote::Ler_Em_Paralelo(fd, saida_fd, opcoes, p, &sinal_recebido, &sinais);
  }
  if (fd != ckie::plataforma::entrada_padrao) ckie::plataforma::Fechar(fd);
  switch (d.fim) {
    case ckie::lote::Fim::uso: return uso(d.erro_de_uso);
    case ckie::lote::Fim::leitura:
      avisar("validar-ie: erro ao ler %s: %s\n", caminho.c_str(), descrever(d.erro).c_str());
      return 2;
    case ckie::lote::Fim::escrita:
      avisar("validar-ie: erro ao escrever: %s\n", descrever(d.erro).c_str());
      return 2;
    default: break;
  }
  imprimir_contagem(d.contagem);
  if (d.fim == ckie::lote::Fim::sinal) {
    avisar("validar-ie: interrompido %s\n", ckie::plataforma::Interrupcao(sinal_recebido).c_str());
    return 128 + sinal_recebido;
  }
  return status_do_lote(d.contagem);
}

#if defined(IE_PASTAS)
std::string extensao(const std::string& caminho) {
#if defined(_WIN32)
  const std::size_t barra = caminho.find_last_of("/\\:"), ponto = caminho.rfind('.');
#else
  const std::size_t barra = caminho.rfind('/'), ponto = caminho.rfind('.');
#endif
  if (ponto == std::string::npos || (barra != std::string::npos && ponto < barra)) return "";
  std::string e = caminho.substr(ponto + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

#endif

// A file or standard input checked: a workbook (told by its contents) into
// a workbook or CSV at `saida`, anything else as CSV to `saida` or standard
// output. `saida`, when given, appears only complete.
int conferir(const std::string& caminho, const ckie::lote::Opcoes& opcoes, unsigned trabalhadores,
             const std::optional<std::string>& saida, const std::string& nome_planilha) {
#if !defined(IE_PASTAS)
  // Without libzip and expat (the Windows build): CSV to standard output only.
  if (saida || !nome_planilha.empty())
    return uso(std::string(saida ? "-o" : "--planilha") + " não existe nesta versão do validar-ie");
  return conferir_lote(caminho, opcoes, trabalhadores);
#else
  ckie::planilha::Assinatura assinatura = ckie::planilha::Assinatura::outra;
  if (caminho != "-") {
    const int fd = ckie::plataforma::Abrir(caminho);
    if (fd >= 0) {
      char inicio[8];
      const std::ptrdiff_t n = ckie::plataforma::Ler(fd, inicio, sizeof inicio);
      if (n > 0) assinatura = ckie::planilha::Ver_Assinatura({inicio, static_cast<std::size_t>(n)});
      ckie::plataforma::Fechar(fd);
    }
  }
  if (assinatura == ckie::planilha::Assinatura::ole2)
    return uso(caminho + " está no formato antigo do Excel (.xls) ou protegido por senha: abra-o no Excel ou "
               "no LibreOffice e salve-o como .xlsx, sem senha");
  const std::string tipo = saida ? extensao(*saida) : "";
  const bool pasta = assinatura == ckie::planilha::Assinatura::zip;
  if (!pasta && !nome_planilha.empty()) return uso("--planilha só vale para uma pasta .xlsx ou .ods");
  if (!pasta && (tipo == "xlsx" || tipo == "ods")) return uso("-o SAIDA." + tipo + " só de uma pasta ." + tipo);
  if (pasta && !saida) {
    // What the zip is comes first: a damaged workbook or another zip is told as such.
    try {
      ckie::planilha::TPasta aberta(caminho);
    } catch (const ckie::planilha::Erro& e) {
      return uso(caminho + ": " + e.what());
    }
    return uso("uma pasta .xlsx ou .ods não vai para a saída padrão: use -o SAIDA.xlsx (ou .ods, ou .csv)");
  }
  if (saida && ckie::plataforma::Mesmo_Arquivo(caminho, *saida)) return uso("-o " + *saida + ": a saída não pode ser a própria entrada");
  if (!saida) return conferir_lote(caminho, opcoes, trabalhadores);

  ckie::plataforma::Sinais sinais;
  ckie::plataforma::Capturar(&sinal_recebido, sinais);
  Temporario temporario(*saida);
  if (temporario.fd() < 0) {
    avisar("validar-ie: não foi possível criar %s: %s\n", saida->c_str(), descrever(temporario.erro()).c_str());
    return 2;
  }
  int status;
  if (pasta) {
    temporario.liberar();
    ckie::lote::Pedido_Pasta p;
    p.entrada = caminho;
    p.destino = temporario.caminho();
    p.csv = tipo != "xlsx" && tipo != "ods";
    p.formato = tipo;
    p.separador = opcoes.separador ? opcoes.separador : tipo == "tsv" || tipo == "txt" ? '\t' : ';';
    p.planilha = nome_planilha;
    p.opcoes = opcoes;
    const ckie::lote::Resultado_Pasta r = ckie::lote::Conferir_Pasta(p, &sinal_recebido);
    switch (r.fim) {
      case ckie::lote::Resultado_Pasta::Fim::uso: return uso(caminho + ": " + r.mensagem);
      case ckie::lote::Resultado_Pasta::Fim::escrita:
        avisar("validar-ie: %s\n", r.mensagem.c_str());
        return 2;
      case ckie::lote::Resultado_Pasta::Fim::sinal:
        avisar("validar-ie: interrompido %s; %s não foi escrito\n", ckie::plataforma::Interrupcao(sinal_recebido).c_str(),
               saida->c_str());
        return 128 + sinal_recebido;
      case ckie::lote::Resultado_Pasta::Fim::lido: break;
    }
    imprimir_contagem(r.contagem);
    status = status_do_lote(r.contagem);
  } else {
    status = conferir_lote(caminho, opcoes, trabalhadores, temporario.fd());
    if (status > 1) return status;  // the temporary file goes
  }
  if (const int e = temporario.confirmar(); e != 0) {
    avisar("validar-ie: erro ao escrever %s: %s\n", saida->c_str(), descrever(e).c_str());
    return 2;
  }
  return status;
#endif
}

int gerar(std::string_view uf, std::uint64_t quantos, bool so_digitos, std::uint64_t semente, ckie::Regras regras) {
  if (!conhecido(uf)) return uso(desconhecido(uf));
  std::mt19937_64 aleatorio(semente);
  for (std::uint64_t i = 0; i < quantos; ++i) {
    const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), regras);
    if (!linha(so_digitos ? g.numero() : g.formatado())) break;  // the end reports it
  }
  return 0;
}

int detectar(std::string_view inscricao, ckie::Regras regras) {
  if (digitos(inscricao) == 0) {
    avisar("validar-ie: o número não tem nenhum dígito\n");
    return 3;
  }
  const std::uint32_t estados = ckie::Detectar(inscricao, regras);
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (estados >> i & 1) linha(ckie::Estados[i]);
  return estados ? 0 : 1;
}

int formatar(std::string_view uf, std::string_view inscricao, ckie::Regras regras) {
  if (!conhecido(uf)) return uso(desconhecido(uf));
  const std::size_t n_digitos = digitos(inscricao);
  if (n_digitos == 0) {
    avisar("validar-ie: o número não tem nenhum dígito\n");
    return 3;
  }
  char f[24];
  const std::size_t n = ckie::Formatar(inscricao, uf, f, regras);
  if (n == 0) {
    // The lengths of the state's layouts, found by formatting runs of zeros.
    std::string tamanhos;
    std::size_t quantos = 0;
    constexpr std::string_view zeros = "00000000000000000000";
    for (std::size_t k = 1; k <= zeros.size(); ++k) {
      if (ckie::Formatar(zeros.substr(0, k), uf, f, regras) == 0) continue;
      if (quantos++ > 0) tamanhos += " ou ";
      tamanhos += std::to_string(k);
    }
    const std::string u(ckie::Estados[static_cast<std::size_t>(ckie::Ler_Estado(uf))]);
    avisar("validar-ie: %s de %s %s %s dígitos; o número tem %llu\n", quantos > 1 ? "os formatos" : "o formato", u.c_str(),
           quantos > 1 ? "têm" : "tem", tamanhos.c_str(), static_cast<unsigned long long>(n_digitos));
    return 1;
  }
  linha({f, n});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // In UTF-8 on every system (on Windows, from the wide command line).
  std::vector<std::string> argumentos = ckie::plataforma::Iniciar(argc, argv);
  std::vector<char*> ponteiros;
  for (std::string& a : argumentos) ponteiros.push_back(a.data());
  argc = static_cast<int>(ponteiros.size());
  argv = ponteiros.data();
  enum class Modo { conferir, mascara, gera, detecta, formata } modo = Modo::conferir;
  bool explica = false, so_digitos = false;
  unsigned trabalhadores = 0;  // 0: as the input suits
  ckie::lote::Opcoes lote;
  ckie::Regras regras = ckie::Regras::vigentes;
  std::uint64_t semente = std::random_device{}();
  std::vector<std::string_view> posicionais;
  std::optional<std::string> saida;  // -o
  std::string nome_planilha;
  bool opcoes = true;
  auto definir = [&](Modo m) {
    if (modo != Modo::conferir && modo != m) return false;
    modo = m;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (!opcoes || a == "-" || a.empty() || (a[0] != '-' && !(windows && a == "/?"))) {
      posicionais.push_back(a);
      continue;
    }
    // "--opção=valor" as well as "--opção valor".
    std::optional<std::string_view> junto;
    if (const std::size_t igual = a.find('='); a.starts_with("--") && igual != std::string_view::npos) {
      junto = a.substr(igual + 1);
      a = a.substr(0, igual);
    }
    auto valor = [&]() -> std::optional<std::string_view> {
      if (junto) return std::exchange(junto, std::nullopt);
      if (i + 1 < argc) return std::string_view(argv[++i]);
      return std::nullopt;
    };
    const bool de_modo = a == "--mascara" || a == "--gera" || a == "--detecta" || a == "--formata";
    const bool leva_valor = de_modo || a == "--regras" || a == "--semente" || a == "--separador" || a == "--uf" ||
                            a == "--ie" || a == "--jobs" || a == "--codificacao" || a == "--planilha" ||
                            a == "--saida" || a == "-o";
    if (junto && !leva_valor) return uso(std::string(a) + " não leva valor");
    if (a == "--") {
      opcoes = false;
    } else if (a == "--explica" || a == "--explain") {
      explica = true;
    } else if (a == "--separador") {
      const std::string_view v = valor().value_or("");
      if (v != "tab" && v != "\t" && v != "\\t" && v != ";" && v != ",") return uso("--separador é tab, \";\" ou \",\"");
      lote.separador = v == ";" || v == "," ? v[0] : '\t';
    } else if (a == "--uf" || a == "--ie") {
      const std::string_view v = valor().value_or("");
      if (v.empty()) return uso(std::string(a) + " precisa do nome ou da posição de uma coluna");
      ckie::lote::Coluna& coluna = a == "--uf" ? lote.uf : lote.ie;
      coluna = {};
      if (!numero(v, coluna.posicao)) coluna.nome = v;
      else if (coluna.posicao == 0) return uso(std::string(a) + ": as colunas contam a partir de 1");
    } else if (a == "--jobs" || a.starts_with("-j")) {
      // -j N, -jN, --jobs N, --jobs=N
      const std::string_view v = a.size() > 2 && a != "--jobs" ? a.substr(2) : valor().value_or("");
      if (!numero(v, trabalhadores) || trabalhadores < 1 || trabalhadores > 1024)
        return uso("-j precisa de um número de threads, de 1 a 1024");
    } else if (a == "--planilha") {
      const std::string_view v = valor().value_or("");
      if (v.empty()) return uso("--planilha precisa do nome de uma planilha");
      nome_planilha = v;
    } else if (a == "-o" || a == "--saida") {
      const std::string_view v = valor().value_or("");
      if (v.empty() || v == "-") return uso(std::string(a) + " precisa do nome de um arquivo");
      saida = std::string(v);
    } else if (a == "--codificacao") {
      const std::string_view v = valor().value_or("");
      using ckie::lote::Codificacao;
      if (v == "utf-8" || v == "utf8") lote.codificacao = Codificacao::utf8;
      else if (v == "cp1252" || v == "windows-1252" || v == "latin1") lote.codificacao = Codificacao::cp1252;
      else if (v == "utf-16" || v == "utf16" || v == "utf-16le") lote.codificacao = Codificacao::utf16le;
      else if (v == "utf-16be") lote.codificacao = Codificacao::utf16be;
      else return uso("--codificacao é utf-8, cp1252 ou utf-16");
    } else if (a == "--completar-zeros") {
      lote.completar_zeros = true;
    } else if (a == "--so-digitos") {
      so_digitos = true;
    } else if (a == "--regras") {
      if (!ckie::Ler_Regras(valor().value_or(""), regras)) return uso("--regras é vigentes ou classicas");
    } else if (a == "--semente") {
      const std::optional<std::string_view> v = valor();
      if (!v || !numero(*v, semente)) return uso("--semente precisa de um número");
    } else if (de_modo) {
      const Modo m = a == "--mascara" ? Modo::mascara : a == "--gera" ? Modo::gera
                   : a == "--detecta" ? Modo::detecta : Modo::formata;
      if (!definir(m)) return uso("use só uma de --mascara, --gera, --detecta e --formata");
      if (junto) posicionais.push_back(*junto);  // "--gera=SP 3": its first argument
    } else if (a == "-h" || a == "--help" || (windows && a == "/?")) {
      escrever(ajuda);
      return terminar(0);
    } else if (a == "--version") {
      linha("validar-ie " CKIE_VERSAO);
      return terminar(0);
    } else {
      return uso("opção desconhecida: " + std::string(a));
    }
  }

  const std::size_t n = posicionais.size();
  // -o and --planilha belong to a batch alone: elsewhere they would be ignored.
  if ((saida || !nome_planilha.empty()) && (modo != Modo::conferir || n != 1))
    return uso(std::string(saida ? "-o" : "--planilha") + " só vale para conferir um arquivo");
  switch (modo) {
    case Modo::mascara: {
      if (n != 1) return uso("--mascara leva uma UF");
      if (!conhecido(posicionais[0])) return uso(desconhecido(posicionais[0]));
      for (const ckie::Formato& f : ckie::Formatos_De(posicionais[0], regras)) linha(f.mascara);  // one per form
      return terminar(0);
    }
    case Modo::gera: {
      std::uint64_t quantos = 1;
      if (n < 1 || n > 2) return uso("--gera leva uma UF e, se quiser, quantos números");
      if (n == 2 && !numero(posicionais[1], quantos)) return uso("quantos números? " + std::string(posicionais[1]));
      return terminar(gerar(posicionais[0], quantos, so_digitos, semente, regras));
    }
    case Modo::detecta:
      if (n != 1) return uso("--detecta leva um NUMERO");
      return terminar(detectar(posicionais[0], regras));
    case Modo::formata:
      if (n != 2) return uso("--formata leva uma UF e um NUMERO");
      return terminar(formatar(posicionais[0], posicionais[1], regras));
    case Modo::conferir:
      break;
  }
  switch (n) {
    case 1: {
      // A state code alone, that names no file: the number was forgotten.
      if (conhecido(posicionais[0]) && !ckie::plataforma::Existe(std::string(posicionais[0])))
        return uso("falta o NUMERO depois da UF " + std::string(posicionais[0]));
      lote.explica = explica;
      lote.regras = regras;
      return conferir(std::string(posicionais[0]), lote, trabalhadores, saida, nome_planilha);
    }
    case 2: return terminar(conferir_um(posicionais[0], posicionais[1], explica, regras, lote.completar_zeros));
    case 0:
      if (ckie::plataforma::Console_Propria()) {
        // Started from Explorer, in a console that closes with it: how to use it, until Enter.
        escrever(dois_cliques);
        terminar(0);
        ckie::plataforma::Esperar_Enter();
        return 0;
      }
      return uso("faltam argumentos");
    default: return uso("argumentos demais");
  }
}
