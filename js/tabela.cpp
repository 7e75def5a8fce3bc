// A table's rows judged as validar-ie judges a workbook's, for the package's
// Tabela: the first row with content decides the columns (letters allowed,
// as in a spreadsheet), then each row's state and number cells go through
// the batch's own judging. Texts are UTF-8 in the package's argument area;
// answers in its `cj_texto`.
#include "ckie_js.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ckie::lote;

struct Tabela {
  Opcoes opcoes;
  std::string erro;            // a usage error: nothing can be judged
  Configuracao configuracao;
  Contagem contagem;
};

}  // namespace

// The options of --explica, --regras (1 in force), --uf and --ie, their texts
// one after the other at `colunas` ("" not given).
EXPORTAR Tabela* cj_tabela_nova(int explica, int r, const char* colunas, std::size_t n_uf, std::size_t n_ie) {
  Tabela* t = new (std::nothrow) Tabela;
  if (!t) return nullptr;
  t->opcoes = cj::Opcoes_De(explica, r, colunas, n_uf, n_ie, t->erro);
  return t;
}
EXPORTAR void cj_tabela_fim(Tabela* t) { delete t; }
EXPORTAR std::size_t cj_tabela_erro(Tabela* t) { return cj::responder(t->erro); }

// The first row with content: `quantos` cells one after the other at
// `dados`, the k-th ending `fins[k]` bytes from it; `largura` the table's
// used columns. 1 when it is a header, 0 when not, -1 on a usage error.
EXPORTAR int cj_tabela_decidir(Tabela* t, const char* dados, const std::uint32_t* fins, std::size_t quantos,
                               std::size_t largura) {
  if (!t->erro.empty()) return -1;
  std::vector<std::string> celulas;
  for (std::size_t k = 0, de = 0; k < quantos; de = fins[k++]) celulas.emplace_back(dados + de, fins[k] - de);
  Decisao d = Decidir_Celulas(celulas, largura, t->opcoes);
  if (!d.erro.empty()) {
    t->erro = std::move(d.erro);
    return -1;
  }
  t->configuracao = std::move(d.configuracao);
  return d.cabecalho;
}
// The 0-based column of the state (0) or of the number (1).
EXPORTAR int cj_tabela_coluna(Tabela* t, int qual) {
  return static_cast<int>(qual ? t->configuracao.coluna_ie : t->configuracao.coluna_uf);
}

// A row's state and number cells, counted `vezes` times: its verdict
// (Resposta) plus 256 times the length of its reason (--explica) in `cj_texto`.
EXPORTAR int cj_tabela_julgar(Tabela* t, const char* uf, std::size_t n, const char* ie, std::size_t m, double vezes) {
  const Julgamento j = Julgar_Celulas(t->configuracao, {uf, n}, {ie, m});
  t->contagem.contar(j.resposta, static_cast<std::uint64_t>(vezes));
  const std::size_t k = t->configuracao.explica ? cj::responder(j.motivo()) : 0;
  return static_cast<int>(j.resposta) + static_cast<int>(k) * 256;
}
// `vezes` rows without content among the judged ones: em branco, as a CSV's blank records.
EXPORTAR void cj_tabela_em_branco(Tabela* t, double vezes) {
  t->contagem.contar(Resposta::em_branco, static_cast<std::uint64_t>(vezes));
}

// The batch's word for a verdict ("" for em branco).
EXPORTAR std::size_t cj_tabela_palavra(int r) { return cj::responder(Palavra(static_cast<Resposta>(r))); }

// The new columns' names, as the batch writes them in a header, separated by tabs.
EXPORTAR std::size_t cj_tabela_nomes(Tabela* t) {
  Configuracao c = t->configuracao;
  c.separador = '\t';
  c.aspas = false;
  c.explica = t->opcoes.explica;
  Saida_Texto s;
  Cabecalho(c, "", "", s);
  return cj::responder(std::string_view(s.texto()).substr(1));  // after the separator before the first
}

// The counts: 0 valida, 1 invalida, 2 erro, 3 isento, 4 vazia, 5 em branco.
EXPORTAR double cj_tabela_contagem(Tabela* t, int i) { return cj::Conta(t->contagem, i); }
