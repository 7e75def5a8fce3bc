// The engine, the masked field's model and the batch reader, bound for
// JavaScript (embind): the page and its worker call exactly the code that
// validar-ie and the window run.
#include <emscripten/bind.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "CKIE.h"
#include "TMascara.h"
#include "forma.h"
#include "lote.h"

namespace {

using emscripten::val;

ckie::Regras regras(bool vigentes) { return vigentes ? ckie::Regras::vigentes : ckie::Regras::classicas; }

// A batch's counts as the page shows them, for CSV and workbooks alike.
val Contagem_Js(const ckie::lote::Contagem& c) {
  val o = val::object();
  o.set("valida", static_cast<double>(c.valida));
  o.set("invalida", static_cast<double>(c.invalida));
  o.set("erro", static_cast<double>(c.erro));
  o.set("isento", static_cast<double>(c.isento));
  o.set("vazia", static_cast<double>(c.vazia));
  o.set("emBranco", static_cast<double>(c.em_branco));
  return o;
}

// Masks, digits and separators are ASCII; so is the model's text.
std::string estreito(const std::u16string& s) { return {s.begin(), s.end()}; }
std::u16string largo(const std::string& s) { return {s.begin(), s.end()}; }

struct Conferencia {
  int veredito;        // ckie::Veredito: 0 valida, 1 invalida, 2 erro
  std::string motivo;  // empty for a valid number
};

Conferencia conferir(const std::string& inscricao, const std::string& uf, bool vigentes) {
  const ckie::Analise a = ckie::Analisar(inscricao, uf, regras(vigentes));
  return {static_cast<int>(a.veredito), ckie::Explicar(a)};
}

int validar(const std::string& inscricao, const std::string& uf, bool vigentes) {
  return static_cast<int>(ckie::Validar(inscricao, uf, regras(vigentes)));
}

std::string mascara(const std::string& uf) { return std::string(ckie::Mascara(uf)); }

// The entry masks of the forms that the rules of `uf` accept, without
// repeats, in the rules' order: "00.0.000.0000000-0 0000000-00" for PE in
// force. The classic rules give the window's one mask.
std::string mascaras(const std::string& uf, bool vigentes) {
  const int i = ckie::Indice_Estado(uf);
  if (i < 0) return "";
  std::string s;
  for (const ckie::Regra* r : ckie::Regras_De(i, regras(vigentes))) {
    std::string m(r->forma->desenho.empty() ? ckie::Layout_De(uf)->desenho : r->forma->desenho);
    for (char& c : m) c = c == '*' ? '0' : c;
    if ((' ' + s + ' ').find(' ' + m + ' ') == std::string::npos) (s += s.empty() ? "" : " ") += m;
  }
  return s;
}

std::string estados() {
  std::string s;
  for (std::string_view uf : ckie::Estados) (s += uf) += ' ';
  s.pop_back();
  return s;
}

// The states whose rules accept `numero`, in list order, as "AC DF RO".
std::string detectar(const std::string& numero, bool vigentes) {
  const std::uint32_t bits = ckie::Detectar(numero, regras(vigentes));
  std::string s;
  for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
    if (bits >> i & 1) (s += ckie::Estados[i]) += ' ';
  if (!s.empty()) s.pop_back();
  return s;
}

// The masked field's model and the entry it returns to on Escape. Positions
// and results are indices into the shown text; -1 stands for "none".
class Campo {
 public:
  void definir(const std::string& m) { modelo_.Definir(largo(m)); }
  std::string mascara() const { return estreito(modelo_.Mascara()); }
  std::string exibido() const { return estreito(modelo_.Exibido()); }
  std::string texto() const { return estreito(modelo_.Texto()); }
  std::string digitos() const { return estreito(modelo_.Digitos()); }
  // The digits a new mask would place: those shown, then those a shorter mask kept aside.
  std::string digitos_mantidos() const { return estreito(modelo_.Digitos_Mantidos()); }
  // A paste with the field's own layout is typed as it is; any other, as its digits.
  bool proprio_layout(const std::string& texto) const { return modelo_.Proprio_Layout(largo(texto)); }
  bool completa() const { return modelo_.Completa(); }
  int primeira_lacuna() const {
    const auto p = modelo_.Primeira_Lacuna();
    return p ? static_cast<int>(*p) : -1;
  }
  // `lacunas` (a paste): "_" and " " blank a position, so the field's own text comes back as it was.
  int digitar(int p, int c, bool lacunas) {
    const auto q = modelo_.Digitar(static_cast<std::size_t>(p), static_cast<char16_t>(c), lacunas);
    return q ? static_cast<int>(*q) : -1;
  }
  void apagar(int de, int ate) { modelo_.Apagar(static_cast<std::size_t>(de), static_cast<std::size_t>(ate)); }
  int apagar_antes(int p) { return static_cast<int>(modelo_.Apagar_Antes(static_cast<std::size_t>(p))); }
  int proxima_posicao(int p) const { return static_cast<int>(modelo_.Proxima_Posicao(static_cast<std::size_t>(p))); }
  void guardar() { guardado_ = modelo_; }
  void restaurar() { modelo_ = guardado_; }

 private:
  TMascara modelo_{u'/'}, guardado_{u'/'};
};

// A row's verdict word as validar-ie writes it, and its reason (--explica).
struct Julgamento {
  std::string veredito, motivo;
};

class Planilha;

// validar-ie's batch reader over pieces of a file: the page writes each piece
// into `entrada`, then takes what `saida` holds and empties it. The options
// are the command line's: --explica, --regras, --separador ("" found from the
// first record), --uf and --ie (a name in the header or a 1-based position;
// "" not given).
class Lote {
 public:
  Lote(bool explica, bool vigentes, const std::string& separador, const std::string& uf, const std::string& ie)
      : leitor_(saida_, opcoes(explica, vigentes, separador, uf, ie, erro_)) {}
  val entrada(std::size_t n) {
    entrada_.resize(n);
    return val(emscripten::typed_memory_view(n, reinterpret_cast<unsigned char*>(entrada_.data())));
  }
  // False when the run cannot go on: `erro` tells why.
  bool alimentar(std::size_t n) { return erro_.empty() && leitor_.alimentar({entrada_.data(), n}); }
  void terminar() {
    if (erro_.empty() && leitor_.erro_de_uso().empty()) leitor_.terminar();
  }
  std::string erro() const { return erro_.empty() ? leitor_.erro_de_uso() : erro_; }
  val saida() {
    const std::string& s = saida_.texto();
    return val(emscripten::typed_memory_view(s.size(), reinterpret_cast<const unsigned char*>(s.data())));
  }
  void limpar() { saida_.limpar(); }
  val contagem() const { return Contagem_Js(leitor_.contagem()); }

 private:
  friend class Planilha;  // the workbook rows share its options

  static ckie::lote::Opcoes opcoes(bool explica, bool vigentes, const std::string& separador, const std::string& uf,
                                   const std::string& ie, std::string& erro) {
    ckie::lote::Opcoes o;
    o.explica = explica;
    o.regras = regras(vigentes);
    o.separador = separador.empty() ? 0 : separador[0];
    o.uf = ckie::lote::Coluna_Da_Opcao(uf, "--uf", erro);
    o.ie = ckie::lote::Coluna_Da_Opcao(ie, "--ie", erro);
    return o;
  }

  std::string erro_;  // before the reader: it is set while the reader's options are made
  ckie::lote::Saida_Texto saida_;
  ckie::lote::Leitor leitor_;
  std::string entrada_;
};

// A workbook's rows, judged as validar-ie judges a CSV's records. The first
// row, its cells joined by NUL (which XML text cannot hold), decides the
// columns and whether it is a header, as a CSV's first record does; then each
// row's state and number cells go through the batch's own judging as a record
// of two quoted fields, and the verdict fields it appends are read back.
class Planilha {
 public:
  Planilha(bool explica, bool vigentes, const std::string& uf, const std::string& ie)
      : opcoes_(Lote::opcoes(explica, vigentes, "\t", uf, ie, erro_)) {
    par_.separador = '\t';
    par_.aspas = true;  // so every field the judging appends comes back quoted
    par_.coluna_uf = 0, par_.coluna_ie = 1;
    par_.campos = 2;
    par_.explica = explica;
    par_.regras = opcoes_.regras;
  }

  // "" when the columns are known, else the usage error.
  std::string decidir(const std::string& celulas) {
    if (!erro_.empty()) return erro_;
    std::string primeiro;
    for (std::size_t i = 0, fim; i <= celulas.size(); i = fim + 1) {
      fim = std::min(celulas.find('\0', i), celulas.size());
      if (i > 0) primeiro += '\t';
      citar(std::string_view(celulas).substr(i, fim - i), primeiro);
    }
    // A name that is not in the header may be a column's letters, as a
    // spreadsheet names them: C, AB.
    ckie::lote::Decisao d = ckie::lote::Decidir(primeiro, "\n", opcoes_);
    const ckie::lote::Opcoes dadas = opcoes_;
    for (int tentativa = 1; !d.erro.empty() && tentativa < 4; ++tentativa) {
      ckie::lote::Opcoes o = dadas;
      if (!(tentativa & 1 ? letras(o.uf) : true) || !(tentativa & 2 ? letras(o.ie) : true)) continue;
      ckie::lote::Decisao outra = ckie::lote::Decidir(primeiro, "\n", o);
      if (outra.erro.empty()) d = std::move(outra);
    }
    if (!d.erro.empty()) return erro_ = d.erro;
    cabecalho_ = d.cabecalho;
    coluna_uf_ = static_cast<int>(d.configuracao.coluna_uf);
    coluna_ie_ = static_cast<int>(d.configuracao.coluna_ie);
    return "";
  }
  bool cabecalho() const { return cabecalho_; }
  int coluna_uf() const { return coluna_uf_; }  // 0-based
  int coluna_ie() const { return coluna_ie_; }

  Julgamento julgar(const std::string& uf, const std::string& ie) {
    const ckie::lote::Julgamento j = ckie::lote::Julgar_Celulas(par_, uf, ie);
    contagem_.contar(j.resposta);
    return {std::string(ckie::lote::Palavra(j.resposta)), std::string(j.motivo())};
  }

  // The new columns' names, as the batch writes them in a header.
  Julgamento nomes() {
    registro_ = "\"\"\t\"\"";
    ckie::lote::Cabecalho(par_, registro_, "\n", saida_);
    return acrescentados();
  }

  val contagem() const { return Contagem_Js(contagem_); }

 private:
  // The fields the batch appended to `registro_`: the record as given, then
  // tab-separated quoted fields, then the line end.
  Julgamento acrescentados() {
    std::string_view s(saida_.texto());
    s.remove_prefix(registro_.size());
    s.remove_suffix(1);
    Julgamento j;
    std::string* campos[2] = {&j.veredito, &j.motivo};
    for (std::string* campo : campos) {
      if (s.size() < 3 || s[0] != '\t' || s[1] != '"') break;
      std::size_t i = 2;
      for (; i < s.size(); ++i) {
        if (s[i] == '"') {
          if (i + 1 == s.size() || s[i + 1] != '"') break;
          ++i;  // "" is a quote
        }
        *campo += s[i];
      }
      s.remove_prefix(std::min(i + 1, s.size()));
    }
    saida_.limpar();
    return j;
  }
  static void citar(std::string_view t, std::string& s) {
    s += '"';
    for (char c : t) (c == '"' ? s += "\"\"" : s += c);
    s += '"';
  }
  // A column named by letters (A to XFD) becomes its position; false when it is not one.
  static bool letras(ckie::lote::Coluna& c) {
    if (c.nome.empty() || c.nome.size() > 3) return false;
    std::size_t p = 0;
    for (char ch : c.nome) {
      const char m = static_cast<char>(ch & ~0x20);
      if (m < 'A' || m > 'Z') return false;
      p = p * 26 + static_cast<std::size_t>(m - 'A' + 1);
    }
    c.nome.clear();
    c.posicao = p;
    return true;
  }

  std::string erro_;  // before the options: it is set while they are made
  ckie::lote::Opcoes opcoes_;
  ckie::lote::Configuracao par_;
  bool cabecalho_ = false;
  int coluna_uf_ = 0, coluna_ie_ = 1;
  std::string registro_;
  ckie::lote::Saida_Texto saida_;
  ckie::lote::Contagem contagem_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(ckie) {
  using namespace emscripten;
  value_object<Conferencia>("Conferencia")
      .field("veredito", &Conferencia::veredito)
      .field("motivo", &Conferencia::motivo);
  value_object<Julgamento>("Julgamento")
      .field("veredito", &Julgamento::veredito)
      .field("motivo", &Julgamento::motivo);
  function("conferir", &conferir);
  function("validar", &validar);
  function("mascara", &mascara);
  function("mascaras", &mascaras);
  function("estados", &estados);
  function("detectar", &detectar);

  class_<Campo>("Campo")
      .constructor<>()
      .function("definir", &Campo::definir)
      .function("mascara", &Campo::mascara)
      .function("exibido", &Campo::exibido)
      .function("texto", &Campo::texto)
      .function("digitos", &Campo::digitos)
      .function("digitosMantidos", &Campo::digitos_mantidos)
      .function("proprioLayout", &Campo::proprio_layout)
      .function("completa", &Campo::completa)
      .function("primeiraLacuna", &Campo::primeira_lacuna)
      .function("digitar", &Campo::digitar)
      .function("apagar", &Campo::apagar)
      .function("apagarAntes", &Campo::apagar_antes)
      .function("proximaPosicao", &Campo::proxima_posicao)
      .function("guardar", &Campo::guardar)
      .function("restaurar", &Campo::restaurar);

  class_<Lote>("Lote")
      .constructor<bool, bool, std::string, std::string, std::string>()
      .function("entrada", &Lote::entrada)
      .function("alimentar", &Lote::alimentar)
      .function("terminar", &Lote::terminar)
      .function("saida", &Lote::saida)
      .function("limpar", &Lote::limpar)
      .function("contagem", &Lote::contagem)
      .function("erro", &Lote::erro);

  class_<Planilha>("Planilha")
      .constructor<bool, bool, std::string, std::string>()
      .function("decidir", &Planilha::decidir)
      .function("cabecalho", &Planilha::cabecalho)
      .function("colunaUf", &Planilha::coluna_uf)
      .function("colunaIe", &Planilha::coluna_ie)
      .function("julgar", &Planilha::julgar)
      .function("nomes", &Planilha::nomes)
      .function("contagem", &Planilha::contagem);
}
