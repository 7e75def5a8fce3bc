// A sheet's first row deciding the run's columns, for every reader of
// workbooks (validar-ie's, the page's): the cells as a TSV record, and the
// spreadsheet's column letters where a name is no header's.
#include <algorithm>
#include <string>

#include "lote.h"

namespace ckie::lote {

void Anexar_Campo(std::string& r, std::string_view t, char separador) {
  const char especiais[] = {separador, '"', '\r', '\n', '\0'};
  if (t.find_first_of(especiais) == std::string_view::npos) {
    r += t;
    return;
  }
  r += '"';
  for (const char c : t) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
}

long Coluna_Das_Letras(std::string_view s) {
  if (s.empty() || s.size() > 3) return -1;
  long n = 0;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return -1;
    n = n * 26 + (c - 'A' + 1);
  }
  return n <= static_cast<long>(maximo_colunas) ? n - 1 : -1;
}

Decisao Decidir_Celulas(const std::vector<std::string>& celulas, std::size_t largura, const Opcoes& opcoes) {
  std::string r;
  static const std::string vazia;
  for (std::size_t i = 0; i < std::max(largura, celulas.size()); ++i) {
    if (i > 0) r += '\t';
    Anexar_Campo(r, i < celulas.size() ? celulas[i] : vazia, '\t');
  }
  Opcoes o = opcoes;
  o.separador = '\t';
  Decisao d = Decidir(r, "\n", o);
  // A column named by letters (C, AB) that is no header's name.
  for (int vez = 0; vez < 2 && !d.erro.empty(); ++vez) {
    const bool uf = d.erro.starts_with("--uf:");
    if (!uf && !d.erro.starts_with("--ie:")) break;
    Coluna& c = uf ? o.uf : o.ie;
    const long k = Coluna_Das_Letras(c.nome);
    if (k < 0) break;
    c = {static_cast<std::size_t>(k) + 1, ""};
    d = Decidir(r, "\n", o);
  }
  if (!d.erro.empty()) return d;
  // A sheet's rows have no fields to count: one narrower than the columns
  // it is asked for is a mistake of the request.
  if (std::max(d.configuracao.coluna_uf, d.configuracao.coluna_ie) >= largura)
    d.erro = "a planilha tem " + std::to_string(largura) + (largura == 1 ? " coluna" : " colunas") +
             ": diga quais são a UF e a IE com --uf e --ie (nome, posição ou letra)";
  return d;
}

}  // namespace ckie::lote
