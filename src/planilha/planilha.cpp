// Workbooks: the zip through libzip, every XML part through expat, the
// sheet streamed in pieces whatever its size.
#include "planilha.h"

#include <expat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>

#include "lote.h"
#include "plataforma.h"

namespace ckie::planilha {

// Reads .xlsx and .ods workbooks and writes copies with new columns in one sheet. Zip parts flow
// in pieces from `percorrer` into an expat parser (`Xml`), whose sheet subclasses gather cells
// into a row and hand it to a `Visitante`. When writing, the same pieces also go to a `Copiador`,
// which sends the original bytes to a `Deflacao` with the visitor's texts inserted; libzip then
// swaps that part in a copy of the file. The passes share this struct: the open zip, the stop
// flag, the sheet list and the shared strings, loaded before .xlsx values are read.
struct TPasta::Dados {
  std::string caminho;
  zip_t* zip = nullptr;
  const volatile std::sig_atomic_t* parar = nullptr;
  // .xlsx: each sheet's part; the shared strings, packed: text i is
  // textos[fins[i - 1], fins[i]).
  std::vector<std::string> nomes, partes;
  std::string parte_textos;
  bool textos_lidos = false;
  std::string textos;
  std::vector<std::uint32_t> fins;
  // .ods: every sheet is in content.xml; its columns found in the scan that lists them.
  bool examinada = false;
  std::vector<std::size_t> colunas;

  ~Dados() {
    if (zip) zip_discard(zip);
  }
  std::string_view texto(std::size_t i) const {
    // With fins = {3, 3, 8}, text 0 is bytes 0 to 3, text 1 is empty and text 2 is bytes 3 to 8.
    // The view points into `textos`, so it holds only until that string changes.
    if (i >= fins.size()) throw Erro("a planilha está danificada: referência a um texto compartilhado que não existe");
    const std::size_t a = i == 0 ? 0 : fins[i - 1];
    return std::string_view(textos).substr(a, fins[i] - a);
  }
};

namespace {

constexpr std::string_view mime_ods = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::size_t pedaco = std::size_t{1} << 16;  // bytes inflated at a time
using lote::maximo_colunas;  // XFD, the widest either program makes
using lote::Coluna_Das_Letras;

// The name without its namespace prefix: "x:row" and "row" both give "row". The result points into
// `nome`, which lets `Folha_Xlsx` recover the prefix by subtraction.
std::string_view local(const char* nome) {
  const char* p = std::strrchr(nome, ':');
  return p ? p + 1 : nome;
}

// `atts` is expat's list: name and value by turns, closed by a null. Prefixes are ignored, so "id"
// finds r:id; null means the attribute is absent.
const char* atributo(const char** atts, std::string_view nome) {
  for (; *atts; atts += 2)
    if (local(atts[0]) == nome) return atts[1];
  return nullptr;
}

// The whole string has to be an unsigned number: null, "", "-1", "3x" and values past 64 bits all
// give `padrao`.
std::uint64_t inteiro(const char* s, std::uint64_t padrao) {
  if (!s) return padrao;
  std::uint64_t n = 0;
  const auto [fim, erro] = std::from_chars(s, s + std::strlen(s), n);
  return erro == std::errc() && *fim == '\0' ? n : padrao;
}

// Fit for element text and for double-quoted attribute values, hence the escaped quote. Bytes from
// 0x80 up pass through, so UTF-8 survives; the cast keeps them from comparing as negative where
// char is signed.
std::string escapar(std::string_view s) {
  std::string r;
  for (const char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default:
        // XML 1.0 allows no other control characters.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') r += c;
    }
  }
  return r;
}

// `tag` (an element as written, start tag first) with the value of the
// start tag's attribute of local name `nome` set to `valor`; unchanged
// when it has none.
std::string trocar(std::string_view tag, std::string_view nome, std::string_view valor) {
  const std::size_t fim_tag = tag.find('>');
  // A hit counts only as a whole attribute name: a space or colon must come before it, an equals
  // sign and a quote after it. So "ref" is not taken from inside "xref".
  for (std::size_t i = tag.find(nome); i < fim_tag; i = tag.find(nome, i + 1)) {
    const char antes = tag[i - 1];
    if (antes != ' ' && antes != ':' && antes != '\t' && antes != '\n' && antes != '\r') continue;
    std::size_t j = i + nome.size();
    while (j < fim_tag && std::strchr(" \t\r\n", tag[j])) ++j;
    if (j >= fim_tag || tag[j] != '=') continue;
    ++j;
    while (j < fim_tag && std::strchr(" \t\r\n", tag[j])) ++j;
    if (j >= fim_tag || (tag[j] != '"' && tag[j] != '\'')) continue;
    const std::size_t fecha = tag.find(tag[j], j + 1);
    if (fecha >= fim_tag) break;
    // Only what lies between the quotes changes. `valor` goes in as given, so it must need no
    // escaping.
    return std::string(tag.substr(0, j + 1)).append(valor).append(tag.substr(fecha));
  }
  return std::string(tag);
}

// ---- Zip -------------------------------------------------------------------

std::string erro_zip(int codigo) {
  zip_error_t e;
  zip_error_init_with_code(&e, codigo);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

zip_int64_t localizar(zip_t* z, const std::string& nome) { return zip_name_locate(z, nome.c_str(), 0); }

// Streams the part `nome` to `f` in pieces, refusing what inflates past the
// limit or cannot be inflated.
void percorrer(TPasta::Dados& d, const std::string& nome, const std::function<void(std::string_view)>& f) {
  const zip_int64_t i = localizar(d.zip, nome);
  if (i < 0) throw Erro("a planilha está danificada: falta a parte " + nome);
  zip_stat_t st;
  if (zip_stat_index(d.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0)
    throw Erro("a planilha está danificada: " + std::string(zip_strerror(d.zip)));
  const std::string bomba = "a planilha parece uma bomba de zip: a parte " + nome + " se expande a mais de " +
                            std::to_string(maximo_parte >> 20) + " MiB";
  // The declared size turns a huge part away before anything is inflated; the running total below
  // covers parts that declare no size or too small a one.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > maximo_parte) throw Erro(bomba);
  zip_file_t* arquivo = zip_fopen_index(d.zip, static_cast<zip_uint64_t>(i), 0);
  if (!arquivo) throw Erro("a planilha está danificada: " + nome + ": " + zip_strerror(d.zip));
  // Closes the part on every way out, including an exception thrown by `f`.
  struct Fechar {
    zip_file_t* a;
    ~Fechar() { zip_fclose(a); }
  } fechar{arquivo};
  std::unique_ptr<char[]> buffer(new char[pedaco]);
  std::uint64_t total = 0;
  for (;;) {
    // The stop flag is read once per piece, so an interruption waits until the current piece has
    // been handled.
    if (d.parar && *d.parar) throw Interrompida();
    const zip_int64_t n = zip_fread(arquivo, buffer.get(), pedaco);
    if (n < 0) throw Erro("a planilha está danificada: " + nome + ": " + zip_file_strerror(arquivo));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Checked before the piece is handed on, so `f` gets no bytes past the limit.
    if (total > maximo_parte) throw Erro(bomba);
    f({buffer.get(), static_cast<std::size_t>(n)});
  }
}

std::string inteira(TPasta::Dados& d, const std::string& nome) {
  std::string s;
  percorrer(d, nome, [&](std::string_view p) { s.append(p); });
  return s;
}

// ---- XML -------------------------------------------------------------------

// An expat parser whose handlers are virtual; an exception in one stops
// the parse and comes out of `alimentar`.
class Xml {
 public:
  // Naming UTF-8 here overrides the encoding the part declares. The static handlers cast the user
  // data back to this object, so its address must not change; copying is deleted below.
  explicit Xml(std::string parte) : p_(XML_ParserCreate("UTF-8")), parte_(std::move(parte)) {
    XML_SetUserData(p_, this);
    XML_SetElementHandler(p_, &Xml::ao_inicio, &Xml::ao_fim);
    XML_SetCharacterDataHandler(p_, &Xml::ao_texto);
  }
  virtual ~Xml() { XML_ParserFree(p_); }
  Xml(const Xml&) = delete;
  Xml& operator=(const Xml&) = delete;

  // Takes the next piece, which may be cut anywhere, even inside a tag. A handler's stored
  // exception is looked at first: stopping the parser also makes XML_Parse report an error, which
  // would hide the real cause.
  void alimentar(std::string_view s, bool final = false) {
    if (XML_Parse(p_, s.data(), static_cast<int>(s.size()), final) != XML_STATUS_ERROR) return;
    if (erro_) std::rethrow_exception(erro_);
    throw Erro("a planilha está danificada: " + parte_ + " não é XML válido (" +
               XML_ErrorString(XML_GetErrorCode(p_)) + ", linha " + std::to_string(XML_GetCurrentLineNumber(p_)) + ")");
  }
  void ler(TPasta::Dados& d) {
    percorrer(d, parte_, [&](std::string_view s) { alimentar(s); });
    // The empty last call makes expat report a part that ends with elements still open.
    alimentar({}, true);
  }

 protected:
  virtual void inicio(const char* nome, const char** atts) = 0;
  virtual void fim(const char* nome) = 0;
  virtual void texto(std::string_view) {}
  // Where the current event begins in the part, and its length (0 for the
  // end of an empty element).
  std::uint64_t posicao() const { return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(p_)); }
  std::size_t tamanho() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(p_)); }

 private:
  // Exceptions must not unwind through expat's C code, so they are kept here and the parser is
  // stopped; `alimentar` throws them again once XML_Parse has returned.
  void parar() {
    erro_ = std::current_exception();
    XML_StopParser(p_, XML_FALSE);
  }
  static void ao_inicio(void* u, const char* n, const char** a) {
    auto* x = static_cast<Xml*>(u);
    try { x->inicio(n, a); } catch (...) { x->parar(); }
  }
  static void ao_fim(void* u, const char* n) {
    auto* x = static_cast<Xml*>(u);
    try { x->fim(n); } catch (...) { x->parar(); }
  }
  // expat may deliver one run of text in several calls, so the overrides append and do not assign.
  static void ao_texto(void* u, const char* s, int n) {
    auto* x = static_cast<Xml*>(u);
    try { x->texto({s, static_cast<std::size_t>(n)}); } catch (...) { x->parar(); }
  }

  XML_Parser p_;
  std::string parte_;
  std::exception_ptr erro_;
};

// A part deflated (zlib's usual level) into a file as it is written, with
// what a zip entry's header needs: its CRC and both sizes.
class Deflacao {
 public:
  explicit Deflacao(int fd) : fd_(fd) {
    if (deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw Erro("sem memória para o zlib");
  }
  ~Deflacao() { deflateEnd(&z_); }
  Deflacao(const Deflacao&) = delete;
  Deflacao& operator=(const Deflacao&) = delete;
  void escrever(std::string_view s) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(s.data()), s.size());
    tamanho += s.size();
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z_.avail_in = static_cast<uInt>(s.size());
    deflacionar(Z_NO_FLUSH);
  }
  void terminar() { deflacionar(Z_FINISH); }
  std::uint64_t crc = crc32(0, nullptr, 0), tamanho = 0, comprimido = 0;

 private:
  void deflacionar(int modo) {
    unsigned char b[pedaco];
    do {
      z_.next_out = b;
      z_.avail_out = sizeof b;
      deflate(&z_, modo);
      const std::size_t n = sizeof b - z_.avail_out;
      if (n > 0) {
        if (const int e = lote::Escrever_Tudo(fd_, {reinterpret_cast<const char*>(b), n}); e != 0)
          throw Erro_Escrita("erro ao escrever: " + plataforma::Descrever_Erro(e));
      }
      comprimido += n;
    } while (z_.avail_out == 0 || (modo == Z_FINISH && z_.avail_in > 0));
  }
  int fd_;
  z_stream z_{};
};

// Copies a part through, byte for byte, with text inserted at chosen
// places. Keeps only what is not yet copied.
class Copiador {
 public:
  explicit Copiador(Deflacao& f) : f_(f) {}
  void receber(std::string_view s) {
    // Forgets what was copied or dropped and adds the next piece. The rest stays, so a tag cut
    // between two pieces is whole in `guardado_` when its handler runs.
    guardado_.erase(0, usado_);
    base_ += usado_;
    usado_ = 0;
    guardado_.append(s);
  }
  // Copies the part up to `pos`.
  void ate(std::uint64_t pos) {
    // Positions count from the start of the part. With base_ 100 and usado_ 20, ate(150) writes
    // the stored bytes 20 to 50, and a second ate(150) writes nothing. `pos` must not lie before
    // base_, or the subtraction wraps.
    const std::size_t k = static_cast<std::size_t>(pos - base_);
    if (k > usado_) escrever(std::string_view(guardado_).substr(usado_, k - usado_)), usado_ = k;
  }
  // Drops the part up to `pos`, which was written otherwise.
  void pular(std::uint64_t pos) { usado_ = static_cast<std::size_t>(pos - base_); }
  // The bytes from `de` on must still be stored, and the view holds only until the next `receber`.
  std::string_view bruto(std::uint64_t de, std::uint64_t ate) const {
    return std::string_view(guardado_).substr(static_cast<std::size_t>(de - base_), static_cast<std::size_t>(ate - de));
  }
  void escrever(std::string_view s) {
    if (!s.empty()) f_.escrever(s);
  }
  void terminar() { ate(base_ + guardado_.size()); }

 private:
  Deflacao& f_;
  std::string guardado_;
  std::uint64_t base_ = 0;  // where guardado_ begins in the part
  std::size_t usado_ = 0;   // of guardado_, copied or dropped
};

// ---- .xlsx -----------------------------------------------------------------

// workbook.xml: the sheets' names and relationship ids.
class Livro : public Xml {
 public:
  Livro() : Xml("xl/workbook.xml") {}
  std::vector<std::pair<std::string, std::string>> folhas;

 protected:
  void inicio(const char* nome, const char** atts) override {
    if (local(nome) != "sheet") return;
    const char* n = atributo(atts, "name");
    // Finds r:id, the relationship; sheetId has another local name. A missing id is kept as empty,
    // so the sheet is still listed.
    const char* id = atributo(atts, "id");
    folhas.emplace_back(n ? n : "", id ? id : "");
  }
  void fim(const char*) override {}
};

// xl/_rels/workbook.xml.rels: where each part is.
class Relacoes : public Xml {
 public:
  Relacoes() : Xml("xl/_rels/workbook.xml.rels") {}
  std::map<std::string, std::string> alvos;
  std::string textos;

 protected:
  void inicio(const char* nome, const char** atts) override {
    if (local(nome) != "Relationship") return;
    const char* id = atributo(atts, "Id");
    const char* alvo = atributo(atts, "Target");
    const char* tipo = atributo(atts, "Type");
    if (!id || !alvo) return;
    // A target is relative to xl/ unless it starts with a slash: "worksheets/sheet1.xml" and
    // "/xl/worksheets/sheet1.xml" give the same entry name, which has no leading slash.
    std::string a = alvo[0] == '/' ? std::string(alvo + 1) : "xl/" + std::string(alvo);
    alvos[id] = a;
    if (tipo && std::string_view(tipo).ends_with("/sharedStrings")) textos = a;
  }
  void fim(const char*) override {}
};

// sharedStrings.xml: each si's text runs, phonetic runs left out.
class Textos : public Xml {
 public:
  Textos(TPasta::Dados& d, const std::string& parte) : Xml(parte), d_(d) {}

 protected:
  void inicio(const char* nome, const char**) override {
    const std::string_view n = local(nome);
    if (n == "si") em_si_ = true;
    else if (n == "rPh") ++fonetico_;
    else if (n == "t" && em_si_ && fonetico_ == 0) em_t_ = true;
  }
  void fim(const char* nome) override {
    const std::string_view n = local(nome);
    if (n == "t") em_t_ = false;
    else if (n == "rPh") --fonetico_;
    else if (n == "si") {
      em_si_ = false;
      // Pushed for an empty si as well: cells refer to texts by position, and a skipped one would
      // shift all those after it.
      d_.fins.push_back(static_cast<std::uint32_t>(d_.textos.size()));
    }
  }
  void texto(std::string_view s) override {
    if (em_t_) d_.textos.append(s);
  }

 private:
  TPasta::Dados& d_;
  bool em_si_ = false, em_t_ = false;
  int fonetico_ = 0;
};

// One worksheet: rows and cells; with a `Copiador`, the new cells written
// before each row's end.
class Folha_Xlsx : public Xml {
 public:
  // The arguments choose the pass: without a visitor it only finds `maximo`, with one it reads the
  // rows, and with a copier too it writes. `coluna` is the first new column, counted from 0, and
  // must lie past the cells the rows already have, since the new ones go at the row's end.
  Folha_Xlsx(TPasta::Dados& d, const std::string& parte, Visitante* v, Copiador* c, std::size_t coluna,
             std::size_t novas)
      : Xml(parte), d_(d), visitante_(v), copiador_(c), coluna_(coluna), novas_(novas) {}
  std::size_t maximo = 0;  // one past the last column holding a cell

 protected:
  void inicio(const char* nome, const char** atts) override {
    const std::string_view n = local(nome);
    // Copies up to this start tag but not the tag itself, so that a row or dimension tag can still
    // be rewritten.
    if (copiador_) copiador_->ate(posicao());
    if (n == "c" && em_linha_) {
      const char* r = atributo(atts, "r");
      // A cell without a reference follows the one before it. At a row's start the counter holds
      // the largest size_t, which + 1 takes to 0.
      coluna_celula_ = r ? coluna_da_referencia(r) : coluna_celula_ + 1;
      // This also bounds the resize in `fim`, where the column sets the row's length.
      if (coluna_celula_ >= maximo_colunas) throw Erro("a planilha está danificada: célula além da coluna XFD");
      // Each cell element counts, even one that has only a style, so that new columns do not land
      // on it.
      maximo = std::max(maximo, coluna_celula_ + 1);
      const char* t = atributo(atts, "t");
      tipo_ = t ? t : "n";
      const char* s = atributo(atts, "s");
      estilo_ = s ? s : "";
      valor_.clear();
      em_celula_ = true;
    } else if (n == "v" && em_celula_) {
      em_v_ = true;
    } else if (n == "is" && em_celula_) {
      em_is_ = true;
    } else if (n == "rPh") {
      ++fonetico_;
    } else if (n == "t" && em_is_ && fonetico_ == 0) {
      em_t_ = true;
    } else if (n == "row") {
      // The new cells take the row's prefix (x:row, written by some tools,
      // wants x:c).
      prefixo_.assign(nome, static_cast<std::size_t>(n.data() - nome));
      const char* r = atributo(atts, "r");
      linha_.numero = r ? inteiro(r, linha_.numero + 1) : linha_.numero + 1;
      linha_.celulas.clear();
      coluna_celula_ = static_cast<std::size_t>(-1);
      estilo_ultima_.clear();
      em_linha_ = true;
      if (copiador_ && atributo(atts, "spans")) {
        // The span of columns the row's cells may use, widened to the new ones.
        const std::string_view spans = atributo(atts, "spans");
        const std::size_t dois = spans.find(':');
        std::size_t fim = 0;
        std::from_chars(spans.data() + dois + 1, spans.data() + spans.size(), fim);
        // Spans count from 1 and `coluna_` from 0. With "1:6", coluna_ 6 and two new columns, 6 is
        // less than 8 and the text becomes "1:8"; a span already wide enough is left alone.
        if (dois != std::string_view::npos && fim < coluna_ + novas_) {
          const std::string novo = std::string(spans.substr(0, dois + 1)) + std::to_string(coluna_ + novas_);
          substituir("spans", novo);
        }
      }
    } else if (n == "dimension" && copiador_) {
      if (const char* ref = atributo(atts, "ref")) substituir("ref", dimensao(ref));
    }
  }
  void fim(const char* nome) override {
    const std::string_view n = local(nome);
    if (n == "c" && em_celula_) {
      em_celula_ = false;
      // Follows the row's last cell, for the new cells of a header; a last cell without a style
      // clears it.
      if (!estilo_.empty()) estilo_ultima_ = estilo_;
      else estilo_ultima_.clear();
      if (!visitante_) return;  // only the columns wanted: the texts need not be read
      std::string valor = mostrado();
      // Empty values are not stored, so `celulas` ends at the last column with text, and a row of
      // blanks stays empty and is not visited.
      if (!valor.empty()) {
        if (linha_.celulas.size() <= coluna_celula_) linha_.celulas.resize(coluna_celula_ + 1);
        linha_.celulas[coluna_celula_] = std::move(valor);
      }
    } else if (n == "v") {
      em_v_ = false;
    } else if (n == "is") {
      em_is_ = false;
    } else if (n == "rPh") {
      --fonetico_;
    } else if (n == "t") {
      em_t_ = false;
    } else if (n == "row" && em_linha_) {
      em_linha_ = false;
      if (linha_.celulas.empty() || !visitante_) return;
      Acrescimo a;
      visitante_->linha(linha_, a);
      if (!copiador_ || a.textos.empty()) return;
      // This is where the row's end tag begins: the old cells go out first, then the new ones, and
      // the end tag with a later copy.
      copiador_->ate(posicao());
      const std::string numero = std::to_string(linha_.numero);
      const std::string estilo = a.cabecalho && !estilo_ultima_.empty() ? " s=\"" + estilo_ultima_ + "\"" : "";
      std::string novas;
      // Inline strings carry the text in the cell itself, so the shared strings part needs no
      // change. With coluna_ 6, the first two new cells of row 2 are G2 and H2.
      for (std::size_t k = 0; k < a.textos.size(); ++k)
        novas += "<" + prefixo_ + "c r=\"" + Letras(coluna_ + k) + numero + "\" t=\"inlineStr\"" + estilo + "><" +
                 prefixo_ + "is><" + prefixo_ + "t>" + escapar(a.textos[k]) + "</" + prefixo_ + "t></" + prefixo_ +
                 "is></" + prefixo_ + "c>";
      copiador_->escrever(novas);
    }
  }
  void texto(std::string_view s) override {
    if (em_v_ || em_t_) valor_.append(s);
  }

 private:
  static std::size_t coluna_da_referencia(std::string_view r) {
    // "AB12" is cut to "AB", which has to name a column. The digits are not looked at, since the
    // row element gives the line's number.
    std::size_t k = 0;
    while (k < r.size() && r[k] >= 'A' && r[k] <= 'Z') ++k;
    const long c = Coluna_Das_Letras(r.substr(0, k));
    if (c < 0) throw Erro("a planilha está danificada: referência de célula " + std::string(r));
    return static_cast<std::size_t>(c);
  }
  std::string mostrado() const {
    if (tipo_ == "s") {
      std::size_t i = 0;
      const auto [fim, erro] = std::from_chars(valor_.data(), valor_.data() + valor_.size(), i);
      // A cell of type s without a value shows as empty; anything else that is not wholly a number
      // is damage.
      if (valor_.empty()) return "";
      if (erro != std::errc() || fim != valor_.data() + valor_.size())
        throw Erro("a planilha está danificada: índice de texto compartilhado " + valor_);
      return std::string(d_.texto(i));
    }
    if (tipo_ == "b") return valor_ == "1" ? "TRUE" : valor_ == "0" ? "FALSE" : valor_;
    // Numbers may be stored with an exponent; `Decimal` writes them out in full.
    if (tipo_ == "n") return Decimal(valor_);
    return valor_;  // inlineStr, str (a formula's text), e (an error), d (a date)
  }
  // The current start tag with one attribute set anew.
  void substituir(std::string_view nome, std::string_view valor) {
    // Works only while the start tag is the current event and not yet copied, which the ate() at
    // the top of `inicio` ensures.
    const std::uint64_t p = posicao();
    copiador_->escrever(trocar(copiador_->bruto(p, p + tamanho()), nome, valor));
    copiador_->pular(p + tamanho());
  }
  // "A1:F6" widened to hold the new columns.
  std::string dimensao(std::string_view ref) const {
    const std::size_t dois = ref.find(':');
    const std::string_view primeira = ref.substr(0, dois), ultima = dois == std::string_view::npos ? ref : ref.substr(dois + 1);
    std::size_t k = 0;
    while (k < ultima.size() && ultima[k] >= 'A' && ultima[k] <= 'Z') ++k;
    const long c = Coluna_Das_Letras(ultima.substr(0, k));
    if (c < 0) return std::string(ref);
    // The further of the old last column and the last new one. For "A1:F6", coluna_ 6 and two new
    // columns it is max(5, 7), giving "A1:H6"; a lone "A1" becomes "A1:H1".
    const std::size_t coluna = std::max<std::size_t>(static_cast<std::size_t>(c), coluna_ + novas_ - 1);
    return std::string(primeira) + ":" + Letras(coluna) + std::string(ultima.substr(k));
  }

  TPasta::Dados& d_;
  Visitante* visitante_;
  Copiador* copiador_;
  std::size_t coluna_, novas_;
  Linha linha_;
  bool em_linha_ = false, em_celula_ = false, em_v_ = false, em_is_ = false, em_t_ = false;
  int fonetico_ = 0;
  std::size_t coluna_celula_ = 0;
  std::string tipo_, estilo_, estilo_ultima_, valor_, prefixo_;
};

// ---- .ods ------------------------------------------------------------------

// content.xml: every sheet's name and used columns; one sheet's rows; with a
// `Copiador`, the new cells written where that sheet's rows reach `coluna`.
class Conteudo : public Xml {
 public:
  // `alvo` is the index of the sheet whose rows are visited; names and widths are gathered for all
  // sheets whichever it is. `coluna` matters only with a copier.
  Conteudo(std::size_t alvo, Visitante* v, Copiador* c, std::size_t coluna)
      : Xml("content.xml"), alvo_(alvo), visitante_(v), copiador_(c), coluna_(coluna) {}
  std::vector<std::string> nomes;
  std::vector<std::size_t> colunas;

 protected:
  void inicio(const char* nome, const char** atts) override {
    const std::string_view n = local(nome);
    // While a cell waits to be split its bytes are held back, because both halves are made from
    // them.
    if (copiador_ && !dividir_) copiador_->ate(posicao());
    if (n == "table" && profundidade_ == 0) {
      const char* nm = atributo(atts, "name");
      nomes.emplace_back(nm ? nm : "");
      colunas.push_back(0);
      ativa_ = nomes.size() - 1 == alvo_;
      profundidade_ = 1;
      linha_.numero = 1;
      return;
    }
    if (profundidade_ == 0) return;
    if (n == "table") ++profundidade_;  // a table within a cell: its own rows are not the sheet's
    if (profundidade_ != 1) return;
    if (n == "table-row") {
      repeticoes_linha_ = std::max<std::uint64_t>(1, inteiro(atributo(atts, "number-rows-repeated"), 1));
      linha_.celulas.clear();
      coluna_celula_ = 0;
      chamado_ = inserido_ = false;
      acrescimo_ = {};
      estilo_ultima_.clear();
      em_linha_ = true;
    } else if ((n == "table-cell" || n == "covered-table-cell") && em_linha_ && !em_celula_) {
      // Cells covered by a merged one still take up columns, so both kinds count, each as often as
      // it is repeated. A count of 0 is taken as 1.
      repeticoes_celula_ = std::max<std::uint64_t>(1, inteiro(atributo(atts, "number-columns-repeated"), 1));
      const char* tipo = atributo(atts, "value-type");
      const std::string_view t = tipo ? tipo : "";
      const char* v = atributo(atts, "value");
      numero_.clear();
      // The value attribute wins over the paragraph text, which is formatted for display: a cell
      // showing "1.234,50" has the value 1234.5.
      if ((t == "float" || t == "percentage" || t == "currency") && v) numero_ = Decimal(v);
      const char* estilo = atributo(atts, "style-name");
      estilo_ = estilo ? estilo : "";
      texto_.clear();
      paragrafos_ = 0;
      em_celula_ = true;
      inicio_celula_ = posicao();
      // For an empty element the start tag is the whole cell, so this is also where the cell ends.
      fim_inicio_ = posicao() + tamanho();
      if (ativa_ && copiador_ && !inserido_) {
        if (coluna_celula_ == coluna_) {
          // The visitor comes first, since its call fills `acrescimo_`; the texts then go in just
          // before this cell, and the cells from here on move to the right.
          emitir();
          inserir_aqui();
        } else if (coluna_celula_ < coluna_ && coluna_celula_ + repeticoes_celula_ > coluna_) {
          dividir_ = true;  // a run of empty cells across the new column: cut in two at its end
        }
      }
    } else if (em_celula_ && n == "annotation") {
      // Text inside a note on the cell is kept out of the cell's value until the note closes.
      ++nota_;
    } else if (em_celula_ && nota_ == 0) {
      if (n == "p" || n == "h") {
        // Paragraphs are joined by a line break, with none before the first.
        if (paragrafos_++ > 0) texto_ += '\n';
        ++em_p_;
      } else if (n == "s" && em_p_) {
        // ODF writes a run of spaces as one element with a count; the cap keeps a huge count from
        // filling memory.
        texto_.append(std::min<std::uint64_t>(inteiro(atributo(atts, "c"), 1), 1000), ' ');
      } else if (n == "tab" && em_p_) {
        texto_ += '\t';
      } else if (n == "line-break" && em_p_) {
        texto_ += '\n';
      }
    }
  }
  void fim(const char* nome) override {
    const std::string_view n = local(nome);
    if (profundidade_ == 0) return;
    if (n == "table") {
      if (--profundidade_ == 0) ativa_ = false;
      return;
    }
    if (profundidade_ != 1) return;
    if ((n == "table-cell" || n == "covered-table-cell") && em_celula_) {
      em_celula_ = false;
      std::string valor = numero_.empty() ? std::move(texto_) : std::move(numero_);
      // Both ends are cut to the widest sheet allowed, so a huge repeat count cannot size the row.
      const std::size_t de = static_cast<std::size_t>(std::min<std::uint64_t>(coluna_celula_, maximo_colunas));
      const std::size_t ate = static_cast<std::size_t>(std::min<std::uint64_t>(coluna_celula_ + repeticoes_celula_, maximo_colunas));
      // Only cells with a value widen the sheet and the row; a long empty run at a row's end adds
      // nothing. A repeated value is stored in each of its columns.
      if (!valor.empty() && de < ate) {
        colunas.back() = std::max(colunas.back(), ate);
        if (ativa_) {
          if (linha_.celulas.size() < ate) linha_.celulas.resize(ate);
          for (std::size_t k = de; k < ate; ++k) linha_.celulas[k] = valor;
          estilo_ultima_ = estilo_;
        }
      }
      if (dividir_) {
        dividir_ = false;
        // An empty element's end event has length 0, so the cell ends with its start tag;
        // otherwise it ends after its closing tag.
        const std::uint64_t fim_celula = tamanho() == 0 ? fim_inicio_ : posicao() + tamanho();
        emitir();
        // With nothing to add, the held bytes go out unchanged with the next copy.
        if (!acrescimo_.textos.empty()) {
          const std::string bruto(copiador_->bruto(inicio_celula_, fim_celula));
          copiador_->ate(inicio_celula_);
          // The cell is written twice, sharing its repeat count, with the new cells between. For
          // coluna_ 6 and a run of 1020 starting at column 4, that is 2 before and 4 + 1020 - 6 =
          // 1018 after.
          copiador_->escrever(trocar(bruto, "number-columns-repeated", std::to_string(coluna_ - coluna_celula_)));
          escrever_novas();
          copiador_->escrever(trocar(bruto, "number-columns-repeated",
                                     std::to_string(coluna_celula_ + repeticoes_celula_ - coluna_)));
          // The two halves stand for the original cell, whose bytes would otherwise be copied as a
          // third.
          copiador_->pular(fim_celula);
          inserido_ = true;
        }
      }
      // Moved on only now, because the split above needs the column where the cell starts.
      coluna_celula_ += repeticoes_celula_;
    } else if (em_celula_ && n == "annotation") {
      --nota_;
    } else if (em_celula_ && (n == "p" || n == "h") && nota_ == 0) {
      --em_p_;
    } else if (n == "table-row" && em_linha_) {
      em_linha_ = false;
      if (ativa_) {
        // For rows that end before the new column; it does nothing when the row was already
        // visited.
        emitir();
        if (copiador_ && !inserido_ && !acrescimo_.textos.empty()) {
          copiador_->ate(posicao());
          if (coluna_celula_ < coluna_) {
            // Empty cells fill the gap so that the new ones land in their column: a row of 3
            // columns with coluna_ 6 gets one cell repeated 3 times.
            const std::uint64_t falta = coluna_ - coluna_celula_;
            copiador_->escrever(falta == 1 ? std::string("<table:table-cell/>")
                                           : "<table:table-cell table:number-columns-repeated=\"" +
                                                 std::to_string(falta) + "\"/>");
          }
          escrever_novas();
        }
      }
      linha_.numero += repeticoes_linha_;
    }
  }
  void texto(std::string_view s) override {
    if (em_celula_ && em_p_ > 0 && nota_ == 0) texto_.append(s);
  }

 private:
  // Hands the row, complete up to the new column, to the visitor once.
  void emitir() {
    if (chamado_ || !ativa_) return;
    // Set even when the row has no values yet, so that a later call cannot visit it with cells
    // from past the new column.
    chamado_ = true;
    if (linha_.celulas.empty() || !visitante_) return;
    linha_.repeticoes = repeticoes_linha_;
    visitante_->linha(linha_, acrescimo_);
  }
  void inserir_aqui() {
    if (acrescimo_.textos.empty()) return;
    copiador_->ate(inicio_celula_);
    escrever_novas();
    inserido_ = true;
  }
  void escrever_novas() {
    // Only a header's new cells take a style, that of the last cell with a value before them.
    const std::string estilo =
        acrescimo_.cabecalho && !estilo_ultima_.empty() ? " table:style-name=\"" + escapar(estilo_ultima_) + "\"" : "";
    std::string s;
    for (const std::string& t : acrescimo_.textos)
      s += "<table:table-cell office:value-type=\"string\"" + estilo + "><text:p>" + escapar(t) +
           "</text:p></table:table-cell>";
    copiador_->escrever(s);
  }

  std::size_t alvo_;
  Visitante* visitante_;
  Copiador* copiador_;
  std::uint64_t coluna_;
  bool ativa_ = false, em_linha_ = false, em_celula_ = false, chamado_ = false, inserido_ = false, dividir_ = false;
  int profundidade_ = 0, nota_ = 0, em_p_ = 0;
  Linha linha_;
  Acrescimo acrescimo_;
  std::uint64_t repeticoes_linha_ = 1, repeticoes_celula_ = 1, coluna_celula_ = 0;
  std::uint64_t inicio_celula_ = 0, fim_inicio_ = 0;
  std::size_t paragrafos_ = 0;
  std::string numero_, texto_, estilo_, estilo_ultima_;
};

}  // namespace

// ---- The workbook ----------------------------------------------------------

Assinatura Ver_Assinatura(std::string_view s) {
  // The first mark opens a zip entry; the second is the end record, with which an empty zip
  // begins.
  if (s.starts_with("PK\x03\x04") || s.starts_with("PK\x05\x06")) return Assinatura::zip;
  // The compound file container, used by the older .xls and also by password-protected .xlsx
  // files.
  if (s.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return Assinatura::ole2;
  return Assinatura::outra;
}

// Opens the zip, refuses encrypted files and settles the type: a mimetype part means OpenDocument,
// otherwise the two main .xlsx parts must be there. The sheets of an .xlsx are listed now; those
// of an .ods wait for `planilhas`, as that means reading all of content.xml. No stop flag is set
// yet, so these reads cannot be interrupted.
TPasta::TPasta(const std::string& caminho) : d_(new Dados) {
  d_->caminho = caminho;
  int erro = 0;
  d_->zip = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
  if (!d_->zip) {
    if (erro == ZIP_ER_NOZIP || erro == ZIP_ER_INCONS || erro == ZIP_ER_EOF || erro == ZIP_ER_MULTIDISK)
      throw Erro("a planilha está danificada ou incompleta: não se lê como zip (" + erro_zip(erro) + ")");
    if (erro == ZIP_ER_NOENT) throw Erro("arquivo não encontrado: " + caminho);
    throw Erro("não foi possível abrir " + caminho + ": " + erro_zip(erro));
  }
  const zip_int64_t n = zip_get_num_entries(d_->zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(d_->zip, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        st.encryption_method != ZIP_EM_NONE)
      throw Erro("a planilha está protegida por senha: abra-a e salve-a sem senha");
  }
  if (localizar(d_->zip, "mimetype") >= 0) {
    std::string mime = inteira(*d_, "mimetype");
    while (!mime.empty() && std::isspace(static_cast<unsigned char>(mime.back()))) mime.pop_back();
    if (mime != mime_ods)
      throw Erro("o arquivo é um documento OpenDocument (" + mime + "), não uma planilha .ods");
    tipo_ = Tipo::ods;
    // An encrypted .ods says so in its manifest and not in the zip headers, so the check above
    // does not see it.
    if (localizar(d_->zip, "META-INF/manifest.xml") >= 0 &&
        inteira(*d_, "META-INF/manifest.xml").find("encryption-data") != std::string::npos)
      throw Erro("a planilha está protegida por senha: abra-a e salve-a sem senha");
    if (localizar(d_->zip, "content.xml") < 0) throw Erro("a planilha está danificada: falta a parte content.xml");
    return;
  }
  if (localizar(d_->zip, "[Content_Types].xml") < 0 || localizar(d_->zip, "xl/workbook.xml") < 0)
    throw Erro("o arquivo é um zip, mas não uma planilha .xlsx ou .ods");
  tipo_ = Tipo::xlsx;
  Livro livro;
  livro.ler(*d_);
  Relacoes relacoes;
  // Without relationships each sheet gets an empty part name, which `parte_da_folha` reports when
  // the sheet is read.
  if (localizar(d_->zip, "xl/_rels/workbook.xml.rels") >= 0) relacoes.ler(*d_);
  for (auto& [nome, id] : livro.folhas) {
    const auto a = relacoes.alvos.find(id);
    d_->nomes.push_back(nome);
    d_->partes.push_back(a != relacoes.alvos.end() ? a->second : "");
  }
  d_->parte_textos = relacoes.textos;
  if (d_->nomes.empty()) throw Erro("a planilha está danificada: xl/workbook.xml não lista nenhuma planilha");
}

TPasta::~TPasta() = default;

// Keeps the pointer, not the value, so the flag must live as long as the workbook is in use. It is
// read between pieces in `percorrer` and during zip_close in `Gravar`.
void TPasta::Interromper_Com(const volatile std::sig_atomic_t* sinal) { d_->parar = sinal; }

const std::vector<std::string>& TPasta::planilhas() {
  if (tipo_ == Tipo::ods && !d_->examinada) {
    // No sheet has this index, so the pass visits no rows and only collects names and widths,
    // which are kept for later calls.
    Conteudo c(static_cast<std::size_t>(-1), nullptr, nullptr, 0);
    c.ler(*d_);
    d_->nomes = std::move(c.nomes);
    d_->colunas = std::move(c.colunas);
    d_->examinada = true;
    if (d_->nomes.empty()) throw Erro("a planilha está danificada: content.xml não tem nenhuma planilha");
  }
  return d_->nomes;
}

std::size_t TPasta::planilha(std::string_view nome) {
  const std::vector<std::string>& nomes = planilhas();
  // An empty name stands for the first sheet; any other has to match exactly, case included.
  if (nome.empty()) return 0;
  const auto i = std::find(nomes.begin(), nomes.end(), nome);
  if (i != nomes.end()) return static_cast<std::size_t>(i - nomes.begin());
  std::string lista;
  for (const std::string& n : nomes) lista += (lista.empty() ? "«" : ", «") + n + "»";
  throw Erro("não há planilha «" + std::string(nome) + "» no arquivo; há " + lista);
}

namespace {

void ler_textos(TPasta::Dados& d) {
  // A complete load is kept for later passes. A workbook without this part is accepted here; a
  // cell that then refers to a shared text fails in `Dados::texto`.
  if (d.textos_lidos || d.parte_textos.empty() || localizar(d.zip, d.parte_textos) < 0) return;
  Textos t(d, d.parte_textos);
  t.ler(d);
  d.textos_lidos = true;
}

const std::string& parte_da_folha(TPasta::Dados& d, std::size_t i) {
  if (d.partes.at(i).empty() || localizar(d.zip, d.partes[i]) < 0)
    throw Erro("a planilha está danificada: falta a parte da planilha «" + d.nomes[i] + "»");
  return d.partes[i];
}

}  // namespace

std::size_t TPasta::colunas(std::size_t planilha) {
  if (tipo_ == Tipo::ods) {
    planilhas();
    return d_->colunas.at(planilha);
  }
  // Reads the sheet anew on each call; with no visitor the shared strings need not be loaded.
  Folha_Xlsx f(*d_, parte_da_folha(*d_, planilha), nullptr, nullptr, 0, 0);
  f.ler(*d_);
  return f.maximo;
}

void TPasta::Ler(std::size_t planilha, Visitante& visitante) {
  if (tipo_ == Tipo::ods) {
    Conteudo c(planilha, &visitante, nullptr, 0);
    c.ler(*d_);
    return;
  }
  // Cells hold indices into the shared strings, so these have to come first.
  ler_textos(*d_);
  Folha_Xlsx f(*d_, parte_da_folha(*d_, planilha), &visitante, nullptr, 0, 0);
  f.ler(*d_);
}

namespace {

// A file removed when it goes out of scope.
struct Temporario {
  std::string caminho;
  ~Temporario() {
    if (!caminho.empty()) plataforma::Remover(caminho);
  }
};

// A descriptor closed when it goes out of scope.
struct Descritor {
  int fd;
  ~Descritor() {
    if (fd >= 0) plataforma::Fechar(fd);
  }
};

void copiar_arquivo(const std::string& de, const std::string& para) {
  const Descritor a{plataforma::Abrir(de)};
  if (a.fd < 0) throw Erro("não foi possível abrir " + de + ": " + plataforma::Descrever_Erro(errno));
  const Descritor b{plataforma::Abrir_Escrita(para)};
  if (b.fd < 0) throw Erro_Escrita("não foi possível escrever " + para + ": " + plataforma::Descrever_Erro(errno));
  std::unique_ptr<char[]> buffer(new char[pedaco]);
  for (;;) {
    const std::ptrdiff_t n = plataforma::Ler(a.fd, buffer.get(), pedaco);
    if (n < 0 && errno == EINTR) continue;
    const int erro = n < 0 ? errno : n > 0 ? lote::Escrever_Tudo(b.fd, {buffer.get(), static_cast<std::size_t>(n)}) : 0;
    if (erro) throw Erro_Escrita("erro ao escrever " + para + ": " + plataforma::Descrever_Erro(erro));
    if (n == 0) break;
  }
}

// A part already deflated, in a file: libzip, told its method, CRC and
// sizes, copies it into the zip without inflating or deflating it again.
// (Left to libzip, a new part is deflated at the best level, three times as
// slow for a few per cent; Debian 12's libzip ignores a level asked for a
// part whose method stays deflate.)
struct Deflacionada {
  std::string caminho;
  int fd;
  std::uint64_t tamanho, comprimido, crc;
  zip_error_t erro;
};

zip_int64_t fonte_deflacionada(void* u, void* dados, zip_uint64_t n, zip_source_cmd_t comando) {
  auto* d = static_cast<Deflacionada*>(u);
  switch (comando) {
    case ZIP_SOURCE_OPEN:
      d->fd = plataforma::Abrir(d->caminho);
      if (d->fd < 0) zip_error_set(&d->erro, ZIP_ER_OPEN, errno);
      return d->fd >= 0 ? 0 : -1;
    case ZIP_SOURCE_READ: {
      std::ptrdiff_t lido;
      do lido = plataforma::Ler(d->fd, static_cast<char*>(dados), static_cast<std::size_t>(n));
      while (lido < 0 && errno == EINTR);
      if (lido < 0) zip_error_set(&d->erro, ZIP_ER_READ, errno);
      return lido;
    }
    case ZIP_SOURCE_CLOSE:
      if (d->fd >= 0) plataforma::Fechar(d->fd);
      d->fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(dados);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
      st->size = d->tamanho;
      st->comp_size = d->comprimido;
      st->crc = static_cast<zip_uint32_t>(d->crc);
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&d->erro, dados, n);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&d->erro, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// A non-zero result makes zip_close give up; a null flag means it is never cancelled.
int cancelar(zip_t*, void* u) {
  const auto* parar = static_cast<const volatile std::sig_atomic_t*>(u);
  return parar && *parar ? 1 : 0;
}

}  // namespace

void TPasta::Gravar(std::size_t planilha, std::size_t coluna, std::size_t novas, Visitante& visitante,
                    const std::string& destino) {
  const std::string parte = tipo_ == Tipo::ods ? std::string("content.xml") : parte_da_folha(*d_, planilha);
  const zip_int64_t indice = localizar(d_->zip, parte);

  // The sheet's new XML, first deflated into a file of its own beside `destino`.
  Temporario xml;
  Deflacionada pronta;
  {
    Descritor f{plataforma::Criar_Temporario(destino + ".xml-", &xml.caminho)};
    if (f.fd < 0)
      throw Erro_Escrita("não foi possível criar um arquivo temporário ao lado de " + destino + ": " +
                         plataforma::Descrever_Erro(errno));
    Deflacao deflacao(f.fd);
    Copiador copiador(deflacao);
    auto alimentar = [&](Xml& x) {
      percorrer(*d_, parte, [&](std::string_view s) {
        copiador.receber(s);
        x.alimentar(s);
      });
      x.alimentar({}, true);
      copiador.terminar();
    };
    if (tipo_ == Tipo::ods) {
      Conteudo c(planilha, &visitante, &copiador, coluna);
      alimentar(c);
    } else {
      ler_textos(*d_);
      Folha_Xlsx folha(*d_, parte, &visitante, &copiador, coluna, novas);
      alimentar(folha);
    }
    deflacao.terminar();
    pronta = {xml.caminho, -1, deflacao.tamanho, deflacao.comprimido, deflacao.crc, {}};
  }

  // The workbook's bytes, then the sheet's part replaced: libzip copies
  // every unchanged entry as it was, and the new one as deflated here.
  copiar_arquivo(d_->caminho, destino);
  int erro = 0;
  zip_t* z = zip_open(destino.c_str(), 0, &erro);
  if (!z) throw Erro("não foi possível reabrir " + destino + ": " + erro_zip(erro));
  zip_error_init(&pronta.erro);
  struct Fim_Erro {
    zip_error_t& e;
    ~Fim_Erro() { zip_error_fini(&e); }
  } fim_erro{pronta.erro};
  zip_source_t* fonte = zip_source_function(z, &fonte_deflacionada, &pronta);
  if (!fonte || zip_file_replace(z, static_cast<zip_uint64_t>(indice), fonte, 0) != 0) {
    const std::string m = zip_strerror(z);
    if (fonte) zip_source_free(fonte);
    zip_discard(z);
    throw Erro_Escrita("erro ao escrever " + destino + ": " + m);
  }
  zip_register_cancel_callback_with_state(z, &cancelar, nullptr, const_cast<std::sig_atomic_t*>(d_->parar));
  if (zip_close(z) != 0) {
    const bool cancelado = zip_error_code_zip(zip_get_error(z)) == ZIP_ER_CANCELLED;
    const std::string m = zip_strerror(z);
    zip_discard(z);
    if (cancelado) throw Interrompida();
    throw Erro_Escrita("erro ao escrever " + destino + ": " + m);
  }
}

// ---- Cell texts ------------------------------------------------------------

std::string Letras(std::size_t coluna) {
  std::string s;
  // Base 26 with digits from 1 to 26, as there is no letter for zero. Column 27 starts with n =
  // 28, which gives B and leaves n = 1, which gives A: "AB". Column 0 is "A" and 25 is "Z".
  for (std::size_t n = coluna + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// Works on the digits as text, so none is lost to rounding: they go into one string and `ponto`
// tells where the point falls. "1.2345E+3" gives 12345 with ponto 1 + 3 = 4, so "1234.5". Text
// that is not wholly a number comes back unchanged.
std::string Decimal(std::string_view s) {
  std::size_t i = 0;
  const bool negativo = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::string digitos;
  long ponto = -1;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digitos += s[i];
    else if (s[i] == '.' && ponto < 0) ponto = static_cast<long>(digitos.size());
    else break;
  }
  if (digitos.empty()) return std::string(s);
  if (ponto < 0) ponto = static_cast<long>(digitos.size());
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::string(s);
    long expoente = 0;
    const char* a = s.data() + i + 1;
    if (a < s.data() + s.size() && *a == '+') ++a;
    const auto [fim, erro] = std::from_chars(a, s.data() + s.size(), expoente);
    // The bound on the exponent limits how many zeros are added below.
    if (erro != std::errc() || fim != s.data() + s.size() || expoente > 400 || expoente < -400) return std::string(s);
    ponto += expoente;
  }
  // The digits with the point at `ponto` (before the first digit when 0).
  if (ponto <= 0) {
    // "5E-3" has ponto 1 - 3 = -2, so three zeros go in front: 0005, with the point after the
    // first digit, is 0.005.
    digitos.insert(0, static_cast<std::size_t>(1 - ponto), '0');
    ponto = 1;
  } else if (ponto > static_cast<long>(digitos.size())) {
    // "12E3" has ponto 2 + 3 = 5, so three zeros are added: 12000.
    digitos.append(static_cast<std::size_t>(ponto) - digitos.size(), '0');
  }
  std::string inteira = digitos.substr(0, static_cast<std::size_t>(ponto));
  std::string fracao = digitos.substr(static_cast<std::size_t>(ponto));
  // Drops leading zeros but keeps one digit: when all are zeros the search gives npos and min
  // picks size - 1.
  inteira.erase(0, std::min(inteira.find_first_not_of('0'), inteira.size() - 1));
  // For a fraction of zeros alone npos + 1 is 0, and all of it goes.
  fracao.erase(fracao.find_last_not_of('0') + 1);
  std::string r = inteira;
  if (!fracao.empty()) r += "." + fracao;
  // Zero takes no sign: "-0.0" becomes "0".
  if (negativo && r != "0") r.insert(0, "-");
  return r;
}

}  // namespace ckie::planilha
