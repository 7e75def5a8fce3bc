// Batch checking of spreadsheet and ERP exports: records in as CSV/TSV
// (RFC 4180), each record out byte for byte with its verdict appended as
// new fields, one output record for every input record, in order. Streams
// with fixed buffers, whatever the size of the input or of a record.
//
// Three stages, kept apart so that blocks of records can be judged on
// several threads: `Varredor` finds record boundaries (tracking quotes),
// `Decidir` fixes the whole run's `Configuracao` from the first record once,
// and `Julgar` judges one complete record (`Julgar_Registros` a run of them)
// into an output buffer. Both read only their arguments; `Contagem`s add up.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CKIE.h"
#include "plataforma.h"

namespace ckie::lote {

// ---- Output ----------------------------------------------------------------

// A large output buffer, handed on in big pieces. It is handed on only
// between records, except while echoing a record too long to keep.
class Saida {
 public:
  explicit Saida(std::size_t capacidade = std::size_t{1} << 20);
  virtual ~Saida() = default;
  Saida(const Saida&) = delete;
  Saida& operator=(const Saida&) = delete;

  // Room for `n` more bytes (n at most `minimo`), then `avancar` by as many
  // as were written.
  char* reservar(std::size_t n) {
    if (n > capacidade_ - usados_) esvaziar();
    return buffer_.get() + usados_;
  }
  void avancar(std::size_t n) { usados_ += n; }
  void escrever(std::string_view s);
  // Hands the buffer on; false once a write has failed.
  bool esvaziar();
  std::size_t usados() const { return usados_; }
  bool falhou() const { return !ok_; }

  // The least capacity: room for the longest record kept and its verdict.
  static constexpr std::size_t minimo = std::size_t{1} << 18;

 protected:
  virtual bool despejar(const char* dados, std::size_t n) = 0;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t capacidade_;
  std::size_t usados_ = 0;
  bool ok_ = true;
};

// Writes all of `s` to `fd`, a write cut short by a signal going on; 0, or
// the errno of the write that failed.
int Escrever_Tudo(int fd, std::string_view s);

// Writes to a file descriptor.
class Saida_Arquivo final : public Saida {
 public:
  explicit Saida_Arquivo(int fd) : fd_(fd) {}
  int erro() const { return erro_; }  // errno of the write that failed

 protected:
  bool despejar(const char* dados, std::size_t n) override;

 private:
  int fd_;
  int erro_ = 0;
};

// Collects everything in a string (tests, fuzzing, a worker's block, the
// page's and the npm package's batches, which take it piece by piece).
class Saida_Texto final : public Saida {
 public:
  Saida_Texto() : Saida(0) {}
  const std::string& texto() { esvaziar(); return texto_; }
  void limpar() { texto_.clear(); }

 protected:
  bool despejar(const char* dados, std::size_t n) override {
    texto_.append(dados, n);
    return true;
  }

 private:
  std::string texto_;
};

// ---- Configuration ---------------------------------------------------------

// The batch's verdicts: the engine's three, then its own. `em_branco` is
// the empty verdict of a record whose every field is empty.
enum class Resposta : std::uint8_t { valida, invalida, erro, isento, vazia, em_branco };

struct Contagem {
  std::uint64_t valida = 0, invalida = 0, erro = 0, isento = 0, vazia = 0, em_branco = 0;
  std::uint64_t linhas() const { return valida + invalida + erro + isento + vazia + em_branco; }
  bool operator==(const Contagem&) const = default;
  Contagem& operator+=(const Contagem& c) {
    valida += c.valida, invalida += c.invalida, erro += c.erro, isento += c.isento;
    vazia += c.vazia, em_branco += c.em_branco;
    return *this;
  }
  // `vezes` records answered `r` (a workbook's repeated row counts as many).
  void contar(Resposta r, std::uint64_t vezes = 1) {
    valida += vezes * (r == Resposta::valida), invalida += vezes * (r == Resposta::invalida);
    erro += vezes * (r == Resposta::erro), isento += vezes * (r == Resposta::isento);
    vazia += vezes * (r == Resposta::vazia), em_branco += vezes * (r == Resposta::em_branco);
  }
};

// True when `s` is well-formed UTF-8.
bool Utf8_Valido(std::string_view s);

// The longest the state or number field may be, in characters.
inline constexpr std::size_t maximo_campo = 1000;
// The longest record kept whole, line end included; a longer one is echoed
// as it streams by and gets `erro`.
inline constexpr std::size_t maximo_registro = std::size_t{1} << 16;

// A column as the user names it: by its 1-based position, or by its name in
// the header (case, accents and blanks ignored). Neither: not given.
struct Coluna {
  std::size_t posicao = 0;
  std::string nome;
  bool dada() const { return posicao > 0 || !nome.empty(); }
};
// The column an option OPCAO (--uf, --ie) names as the page and the npm
// package take it: empty, none; digits, a position; anything else, a name.
// Position 0 (or one of more than nine digits) sets `erro`, if still empty.
Coluna Coluna_Da_Opcao(std::string_view s, const char* opcao, std::string& erro);

// How the file's text is written. `automatica`: a UTF-16 byte-order mark,
// else UTF-8 if the first 64 KiB are, else Windows-1252.
enum class Codificacao : std::uint8_t { automatica, utf8, cp1252, utf16le, utf16be };

// What the command line asks for.
struct Opcoes {
  char separador = 0;  // tab, ';' or ','; 0: found from the first record
  Coluna uf, ie;
  bool explica = false;
  Regras regras = Regras::vigentes;
  Codificacao codificacao = Codificacao::automatica;
  bool completar_zeros = false;  // a number short of its zeros, valid with them, is `valida`
};

// Everything about a run, fixed by the first record and never changed after.
struct Configuracao {
  char separador = '\t';
  bool aspas = false;           // the first record quotes every field: so do the new ones
  std::size_t coluna_uf = 0, coluna_ie = 1;  // 0-based
  std::size_t campos = 2;       // fields of the first record; shorter records are padded
  bool exatos = true;           // a two-field file: every record must have two fields
  bool explica = false;
  Regras regras = Regras::vigentes;
  std::string_view fim = "\n";  // the line end given to a last record that has none
  // Of the records as judged: UTF-8 or Windows-1252 (a UTF-16 file is
  // judged as UTF-8, transcoded on the way in and out).
  Codificacao codificacao = Codificacao::utf8;
  bool completar_zeros = false;
  std::string cabecalho;  // the header record, without its line end; a record equal to it is one too
};

// The verdict on one (state, number) pair and why, in UTF-8.
struct Julgamento {
  Resposta resposta = Resposta::erro;
  std::uint16_t tamanho = 0;
  char texto[400];
  std::string_view motivo() const { return {texto, tamanho}; }
};

// Judges a state field and a number field, as UTF-8 text (blanks at the
// ends ignored), by the run's configuration: any reader of records calls it.
void Julgar_Campos(const Configuracao& c, std::string_view uf, std::string_view ie, Julgamento& j);
inline Julgamento Julgar_Campos(const Configuracao& c, std::string_view uf, std::string_view ie) {
  Julgamento j;
  Julgar_Campos(c, uf, ie, j);
  return j;
}
// The verdict as the batch writes it ("" for em_branco).
std::string_view Palavra(Resposta r);
// Why a field read from elsewhere (a workbook's cell) cannot be judged, as
// a record's field would be told: a NUL, bad UTF-8, too long; else "".
std::string_view Campo_Ilegivel(std::string_view campo);
// A row's state and number cells (a workbook's, in UTF-8) judged as a
// record's fields are: a cell that cannot be read is `erro`, with the reason
// such a field gets.
Julgamento Julgar_Celulas(const Configuracao& c, std::string_view uf, std::string_view ie);

struct Decisao {
  Configuracao configuracao;
  bool cabecalho = false;  // the first record names the columns
  std::string erro;        // not empty: a usage error, nothing can be judged
};

// Fixes the configuration from the first record (without its line end).
Decisao Decidir(std::string_view primeiro, std::string_view fim, const Opcoes& opcoes);

// ---- A sheet's rows ----------------------------------------------------------

// The widest sheet either spreadsheet program makes: columns A to XFD.
inline constexpr std::size_t maximo_colunas = 16384;
// The 0-based column that 1 to 3 letters name as a spreadsheet does (A: 0,
// AB: 27, any case), up to XFD; -1 for any other text.
long Coluna_Das_Letras(std::string_view s);
// Appends `t` to `r` as a field of a record split by `separador`: quoted
// when it holds the separator, a quote or a line break.
void Anexar_Campo(std::string& r, std::string_view t, char separador);
// Fixes the configuration from a sheet's first row with content, `celulas`
// its cells from column A, `largura` the sheet's used columns: as the
// first record of a TSV of those cells decides, but a column named by
// --uf or --ie that is no header's name may be the sheet's letters (C, AB),
// and a column past the sheet's width is a usage error. validar-ie and the
// page decide a workbook's columns so.
Decisao Decidir_Celulas(const std::vector<std::string>& celulas, std::size_t largura, const Opcoes& opcoes);

// Writes a header record with the new columns' names.
void Cabecalho(const Configuracao& c, std::string_view registro, std::string_view fim, Saida& saida);

// Judges one complete record: `registro` without its line end, `fim` the
// line end as read (CRs and LF). Writes the record, its verdict and `fim`.
void Julgar(const Configuracao& c, std::string_view registro, std::string_view fim, Saida& saida,
            Contagem& contagem);

// Judges the records of `lidos` up to its last LF outside quotes, as `Julgar`
// does, those that begin before `ate` only; `lidos` begins at a record's
// start. Gives the bytes used. What follows `ate` tells whether a quote was
// stray, as it did for the reader that found the records' ends.
std::size_t Julgar_Registros(const Configuracao& c, std::string_view lidos, Saida& saida, Contagem& contagem,
                             std::size_t ate = std::string_view::npos);

// What follows a record that cannot be judged, from the verdict on.
void Sufixo_Erro(const Configuracao& c, std::string_view motivo, Saida& saida);

// ---- Record boundaries -----------------------------------------------------

// Where a character stands among quotes: a quote opens a quoted field only at
// the field's start; inside, "" is a quote. Every scan of records reads them so.
enum class Aspas : std::uint8_t { inicio, sem_aspas, em_aspas, aspa };
// The state after `c`, which is not a separator outside quotes.
constexpr Aspas Apos(Aspas e, char c) {
  if (e == Aspas::em_aspas) return c == '"' ? Aspas::aspa : Aspas::em_aspas;
  if (e == Aspas::sem_aspas) return Aspas::sem_aspas;
  return c == '"' ? Aspas::em_aspas : Aspas::sem_aspas;  // a field's start, or after a closing quote
}

// Finds where records end in a stream fed in pieces: at a LF outside quotes.
// A quote opens a quoted field only at the field's start; inside, "" is a
// quote. Before the separator is known, any of tab, ';' and ',' starts a field.
// A quoted field may hold line ends, but a quote left open (stray) would
// swallow every record after it: when a quoted field that went past a line
// end is not closed within `maximo_registro` bytes of the record's start,
// or its closing quote is followed by text, the quote never closed and the
// record ends at its first line end; the scan resumes on the next line.
class Varredor {
 public:
  // `fim` gives it: the record ended at its first line end, in an earlier
  // piece, `comprimento()` bytes (LF included) from its start.
  static constexpr std::size_t antes = std::string_view::npos - 1;
  void separador(char s) { separador_ = s; }
  // Offset just past the LF ending the current record in `s`, npos when the
  // record goes on past `s`, or `antes`.
  std::size_t fim(std::string_view s);
  std::size_t comprimento() const { return comprimento_; }
  bool entre_aspas() const { return estado_ == Aspas::em_aspas; }
  // The last record's end was found at a stray quote, from what followed it.
  bool cortado() const { return cortado_; }
  // At the end of the input: the record under way holds an open quote that
  // went past a line end; it ends there, `comprimento()` bytes from its start.
  bool aberto() {
    if (estado_ != Aspas::em_aspas || quebra_ == 0) return false;
    comprimento_ = quebra_;
    *this = Varredor{separador_, comprimento_};
    return true;
  }

 private:
  Varredor(char separador, std::size_t comprimento) : separador_(separador), comprimento_(comprimento) {}
  bool e_separador(char c) const { return separador_ ? c == separador_ : c == '\t' || c == ';' || c == ','; }
  std::size_t sem_fechamento();  // the record ends at its first line end
  std::size_t terminar(std::size_t n) {  // the record ends `n` bytes into the piece
    *this = Varredor{separador_, lido_ + n};
    return n;
  }
  Aspas estado_ = Aspas::inicio;
  char separador_ = 0;
  std::size_t lido_ = 0;    // bytes of the record in earlier pieces
  std::size_t quebra_ = 0;  // past the first LF inside quotes, from the record's start; 0: none
  std::size_t comprimento_ = 0;
  bool cortado_ = false;

 public:
  Varredor() = default;
};

// ---- The stream ------------------------------------------------------------

// The longest start of a stream looked at before deciding how its text is
// written and whether it is a spreadsheet at all.
inline constexpr std::size_t amostra = std::size_t{1} << 16;

// Splits a byte stream, fed in pieces of any size, into records and judges
// each. The first 64 KiB (or what came before the input paused) decide the
// encoding and the line ends; the first record, the configuration.
class Leitor {
 public:
  Leitor(Saida& saida, Opcoes opcoes);
  ~Leitor();
  // False when the run cannot go on: a usage error (`erro_de_uso`) or a
  // failed write (`Saida::falhou`).
  bool alimentar(std::string_view bloco);
  // Judges a last record that has no line end.
  void terminar();
  // The input paused: decides from what came so far, so that what can be
  // judged is. False as `alimentar`.
  bool decidir_agora();
  const Contagem& contagem() const { return contagem_; }
  const std::string& erro_de_uso() const { return erro_de_uso_; }

  // For a reader that hands runs of whole records to other threads: the
  // configuration is fixed and no record is under way here.
  // Records transcoded on the way in and out are never handed on.
  bool decidido() const { return decidido_; }
  bool entre_registros() const {
    return decidido_ && !transcodifica() && erro_de_uso_.empty() && pendente_.empty() && !transbordando_;
  }
  const Configuracao& configuracao() const { return configuracao_; }
  // Offset just past the end of the record under way in `s` (npos: it goes
  // on past `s`), as `alimentar` will find it; changes nothing.
  std::size_t fim_do_registro(std::string_view s) const {
    if (transcodifica()) return std::string_view::npos;
    // npos too when the end was found at a stray quote: the reader, fed
    // only up to the end, would not see past it what told it so.
    Varredor v = varredor_;
    const std::size_t n = v.fim(s);
    return v.cortado() ? std::string_view::npos : n;
  }

 private:
  class Saida_Codificada;
  bool transcodifica() const { return preparado_ && (utf16_ || retornos_); }
  // Looks at the stream's start; then feeds it on. `final`: nothing more comes.
  bool preparar(bool final);
  bool transcrever(std::string_view bloco, bool final = false);  // into UTF-8 and LF line ends, then on
  void entrar(std::string_view bloco);       // the stream as judged
  void consumir(std::string_view bloco);
  void registro(std::string_view r);  // a complete record, its LF included
  // Fixes the configuration; false on a usage error. Tells whether `primeiro` is a header.
  bool decidir(std::string_view primeiro, std::string_view fim, bool& cabecalho);
  void transbordar(std::string_view parte);
  // Ends the record kept at a stray quote's line end; gives what follows it
  // and `depois`, to be read again.
  std::string_view retomar(std::string_view depois);
  void fechar_transbordo(std::string_view fim);

  Saida& destino_;
  Saida* saida_;                  // `destino_`, or the transcoding one before it
  std::unique_ptr<Saida_Codificada> codificada_;
  Opcoes opcoes_;
  bool preparado_ = false;
  std::string amostra_;           // the stream's start, until it is looked at
  bool utf16_ = false, grande_ = false;  // UTF-16, big-endian
  bool retornos_ = false;         // CR-only line ends: CR and LF swapped in and out
  std::string transcrito_;        // a piece as judged
  std::string sobra_;             // bytes of a UTF-16 unit or pair split between pieces
  Configuracao configuracao_;
  bool decidido_ = false;
  std::string erro_de_uso_;
  Varredor varredor_;
  Contagem contagem_;
  std::size_t bom_ = 0;           // bytes of a byte-order mark seen at the start
  bool inicio_ = true;            // still at the stream's start
  std::string pendente_;          // a record split between pieces
  std::string retomada_;          // what follows a record cut at a stray quote, read again
  std::string vazios_;            // the line ends of blank records ahead of the first, which decides
  bool transbordando_ = false;    // echoing a record too long to keep
  std::size_t crs_ = 0;           // CRs held back while echoing: they may end the record
};

// How a run of `Ler` ended.
enum class Fim { lido, leitura, escrita, uso, sinal };

// Reads `fd` to its end through `leitor`. Before a read that would block,
// and after every read when `imediato`, hands on what was judged. Stops,
// without judging the record under way, once `*sinal` is set; `sinais` are
// those that set it (blocked while deciding to wait, so none is missed).
Fim Ler(int fd, Leitor& leitor, Saida& saida, bool imediato, const volatile std::sig_atomic_t* sinal = nullptr,
        const plataforma::Sinais* sinais = nullptr);

}  // namespace ckie::lote
