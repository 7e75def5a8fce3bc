// The engine and the batch reader as plain C
// functions over the module's memory, for the package's JavaScript: it
// writes UTF-8 bytes straight into `cj_area` and passes lengths, so that a
// call costs no copy of a string beyond that one write. Texts come back in
// `cj_texto`, their length as the answer.
#include "ckie_js.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include "CKIE.h"
#include "forma.h"

using cj::regras;
using cj::responder;

namespace {

std::string_view texto(const char* p, std::size_t n) { return {p, n}; }

// Where JavaScript writes its arguments: grown on demand, never shrunk.
char* area = nullptr;
std::size_t tamanho_area = 0;

// Where answers are written: 512 bytes hold every answer (a reason, the
// masks of a state, the list of states).
char resposta[512];

}  // namespace

std::size_t cj::responder(std::string_view s) {
  const std::size_t n = s.size() < sizeof resposta ? s.size() : sizeof resposta;
  std::memcpy(resposta, s.data(), n);
  return n;
}

ckie::lote::Opcoes cj::Opcoes_De(int explica, int r, const char* colunas, std::size_t n_uf, std::size_t n_ie,
                                 std::string& erro) {
  ckie::lote::Opcoes o;
  o.explica = explica != 0;
  o.regras = regras(r);
  o.uf = ckie::lote::Coluna_Da_Opcao(texto(colunas, n_uf), "--uf", erro);
  o.ie = ckie::lote::Coluna_Da_Opcao(texto(colunas + n_uf, n_ie), "--ie", erro);
  return o;
}

double cj::Conta(const ckie::lote::Contagem& c, int i) {
  const std::uint64_t contas[] = {c.valida, c.invalida, c.erro, c.isento, c.vazia, c.em_branco};
  return static_cast<double>(contas[i]);
}

// ---- Memory ------------------------------------------------------------------

// Room for `n` bytes of arguments; 0 when there is no memory for it.
EXPORTAR char* cj_area(std::size_t n) {
  if (n > tamanho_area) {
    char* novo = static_cast<char*>(std::realloc(area, n));
    if (!novo) return nullptr;
    area = novo;
    tamanho_area = n;
  }
  return area;
}

EXPORTAR char* cj_texto() { return resposta; }

// ---- The engine ---------------------------------------------------------------

// ckie::Veredito: 0 valida, 1 invalida, 2 erro.
EXPORTAR int cj_validar(const char* ie, std::size_t n, const char* uf, std::size_t m, int r) {
  return static_cast<int>(ckie::Validar(texto(ie, n), texto(uf, m), regras(r)));
}

// What validar-ie answers for one number: the verdict (ckie::Veredito) and,
// in `cj_texto`, its reason. Answers the verdict plus 256 times the reason's
// length.
EXPORTAR int cj_analisar(const char* ie, std::size_t n, const char* uf, std::size_t m, int r) {
  const ckie::Analise a = ckie::Analisar(texto(ie, n), texto(uf, m), regras(r));
  const std::size_t k = ckie::Explicar(a, resposta, 256);
  return static_cast<int>(a.veredito) + static_cast<int>(k) * 256;
}

// The same for the state at `estado` in ckie::Estados: JavaScript finds the
// index of a known code itself, and writes only the number. 0 valid, 1 not.
// A list of one, for the list's loop inlines the engine's check and passes
// no views of the texts through memory.
EXPORTAR int cj_validar_em(const char* ie, std::size_t n, int estado, int r) {
  const std::uint32_t fim = static_cast<std::uint32_t>(n);
  const unsigned char e = static_cast<unsigned char>(estado);
  unsigned char valida;
  ckie::Validar_Lista(ie, &fim, 0, &e, 1, regras(r), &valida);
  return valida ? 0 : 1;
}

// `quantos` numbers, one after the other at `dados`, the k-th ending at
// `fins[k]` - `base` bytes from `dados` (a piece of a longer list, whose
// ends count from its start), of the states at `estados[k]` in
// ckie::Estados (255: not a known code, never valid). A byte for each into
// `saida`, 1 valid, 0 not.
EXPORTAR void cj_validar_lista(const char* dados, const std::uint32_t* fins, const unsigned char* estados,
                               std::size_t quantos, int r, unsigned char* saida, std::uint32_t base) {
  ckie::Validar_Lista(dados, fins, base, estados, quantos, regras(r), saida);
}

// The lines of `dados`, each "UF<tab, ; or ,>NUMERO" or, for `estado` >= 0
// (an index in ckie::Estados; 255: not a known code, never valid), a number
// of that state: a byte for each into `saida`, 1 valid, 0 not (an empty
// line, an unknown code). A last line without its line end counts. Answers
// the number of lines.
EXPORTAR std::size_t cj_validar_linhas(const char* dados, std::size_t n, int estado, int r, unsigned char* saida) {
  const ckie::Regras rr = regras(r);
  // The numbers are gathered end to end, a few hundred at a time, and
  // judged by one call of the engine's list, whose loop inlines the check.
  constexpr std::size_t lote = 256, maximo = 64;
  char numeros[lote * maximo];
  std::uint32_t fins[lote];
  unsigned char estados[lote];
  std::size_t k = 0, juntos = 0;
  std::uint32_t usados = 0;
  auto julgar = [&] {
    ckie::Validar_Lista(numeros, fins, 0, estados, juntos, rr, saida + k - juntos);
    juntos = 0, usados = 0;
  };
  const char* p = dados;
  const char* const fim = dados + n;
  while (p < fim) {
    // The state ends at the first separator before the line end; the
    // number at the line end. Scanned here: the lines are short, and a call
    // of memchr or find_first_of for each costs more than the scan.
    const char* de = p;
    int e = estado;
    if (estado < 0) {
      while (de < fim && *de != '\n' && *de != '\t' && *de != ';' && *de != ',') ++de;
      e = de < fim && *de != '\n' ? ckie::Ler_Estado(texto(p, de - p)) : -1;
      de += de < fim && *de != '\n';
    }
    const char* q = de;
    while (q < fim && *q != '\n') ++q;
    const auto t = static_cast<std::uint32_t>(q - de);
    if (t > maximo) {  // a long one alone, in its place
      if (juntos) julgar();
      saida[k++] = e >= 0 && e < static_cast<int>(ckie::Estados.size()) &&
                   ckie::Validar(texto(de, t), ckie::Estados[static_cast<std::size_t>(e)], rr) == ckie::Veredito::valida;
    } else {
      std::memcpy(numeros + usados, de, t);
      usados += t;
      fins[juntos] = usados;
      estados[juntos++] = static_cast<unsigned char>(e < 0 ? 255 : e);
      ++k;
      if (juntos == lote) julgar();
    }
    p = q + 1;
  }
  if (juntos) julgar();
  return k;
}

EXPORTAR std::size_t cj_mascara(const char* uf, std::size_t m) { return responder(ckie::Mascara(texto(uf, m))); }

EXPORTAR std::size_t cj_zeros(const char* uf, std::size_t m) {
  const int i = ckie::Ler_Estado(texto(uf, m));
  return i < 0 ? 0 : responder(ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(i)])->zeros);
}

// The entry masks of the layouts of `uf` in the rules `r`, separated by
// spaces: "0000000-00 00.0.000.0000000-0" for PE in force.
EXPORTAR std::size_t cj_mascaras(const char* uf, std::size_t m, int r) {
  std::string s;
  for (const ckie::Formato& f : ckie::Formatos_De(texto(uf, m), regras(r))) (s += s.empty() ? "" : " ") += f.mascara;
  return responder(s);
}

EXPORTAR std::size_t cj_formatar(const char* ie, std::size_t n, const char* uf, std::size_t m, int r) {
  char f[24];
  return responder({f, ckie::Formatar(texto(ie, n), texto(uf, m), f, regras(r))});
}

// validar-ie --gera UF --semente S: its first number.
EXPORTAR std::size_t cj_gerar(const char* uf, std::size_t m, std::uint32_t semente_baixa, std::uint32_t semente_alta,
                              int r) {
  if (ckie::Ler_Estado(texto(uf, m)) < 0) return 0;
  std::mt19937_64 aleatorio(std::uint64_t{semente_alta} << 32 | semente_baixa);
  return responder(ckie::Gerar(texto(uf, m), ckie::Aleatorio::De(aleatorio), regras(r)).formatado());
}

EXPORTAR std::uint32_t cj_detectar(const char* ie, std::size_t n, int r) {
  return ckie::Detectar(texto(ie, n), regras(r));
}

EXPORTAR std::size_t cj_estados() {
  std::string s;
  for (std::string_view uf : ckie::Estados) (s += uf) += ' ';
  s.pop_back();
  return responder(s);
}

// ---- The batch reader -----------------------------------------------------------

namespace {

// validar-ie's batch reader over pieces of a stream: JavaScript writes each
// piece into `entrada`, then takes what `saida` holds and empties it.
class Lote {
 public:
  Lote(const ckie::lote::Opcoes& o, std::string erro) : erro_(std::move(erro)), leitor_(saida_, o) {}
  char* entrada(std::size_t n) {
    entrada_.resize(n);
    return entrada_.data();
  }
  bool alimentar(std::size_t n) { return erro_.empty() && leitor_.alimentar({entrada_.data(), n}); }
  void terminar() {
    if (erro_.empty() && leitor_.erro_de_uso().empty()) leitor_.terminar();
  }
  const std::string& erro() const { return erro_.empty() ? leitor_.erro_de_uso() : erro_; }
  const std::string& saida() { return saida_.texto(); }
  void limpar() { saida_.limpar(); }
  const ckie::lote::Contagem& contagem() const { return leitor_.contagem(); }

 private:
  std::string erro_;
  ckie::lote::Saida_Texto saida_;
  ckie::lote::Leitor leitor_;
  std::string entrada_;
};

}  // namespace

// The options of --explica, --regras, --separador (0: found from the first
// record) and of --uf and --ie, their texts one after the other in `colunas`
// ("" not given).
EXPORTAR Lote* cj_lote_novo(int explica, int r, int separador, const char* colunas, std::size_t n_uf,
                            std::size_t n_ie) {
  std::string erro;
  ckie::lote::Opcoes o = cj::Opcoes_De(explica, r, colunas, n_uf, n_ie, erro);
  o.separador = static_cast<char>(separador);
  return new (std::nothrow) Lote(o, std::move(erro));
}

EXPORTAR char* cj_lote_entrada(Lote* l, std::size_t n) { return l->entrada(n); }
// False when the run cannot go on: `cj_lote_erro` tells why.
EXPORTAR int cj_lote_alimentar(Lote* l, std::size_t n) { return l->alimentar(n); }
EXPORTAR void cj_lote_terminar(Lote* l) { l->terminar(); }
// What was judged since the last call: its bytes at `cj_lote_saida`, until `cj_lote_limpar`.
EXPORTAR std::size_t cj_lote_saida_tamanho(Lote* l) { return l->saida().size(); }
EXPORTAR const char* cj_lote_saida(Lote* l) { return l->saida().data(); }
EXPORTAR void cj_lote_limpar(Lote* l) { l->limpar(); }
EXPORTAR std::size_t cj_lote_erro(Lote* l) { return responder(l->erro()); }
// The counts: 0 valida, 1 invalida, 2 erro, 3 isento, 4 vazia, 5 em branco.
EXPORTAR double cj_lote_contagem(Lote* l, int i) { return cj::Conta(l->contagem(), i); }
EXPORTAR void cj_lote_fim(Lote* l) { delete l; }
