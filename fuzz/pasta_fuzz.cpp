// A workbook's sheet XML from the fuzzer (the first byte picks .xlsx or
// .ods) in an otherwise fixed workbook: read, then copied with a text after
// every row's last used column. A sheet read without error must be copied
// into a workbook that reads again without error, every row with content
// holding its text in the new column, and the rest of the cells as before.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "planilha.h"

namespace {

using namespace ckie::planilha;

const std::string pasta = "/tmp/pasta_fuzz." + std::to_string(::getpid());
const std::string copia = pasta + ".copia";
// The two files go when the fuzzer exits.
struct Limpeza {
  ~Limpeza() {
    ::unlink(pasta.c_str());
    ::unlink(copia.c_str());
  }
} limpeza;

void escrever(const std::vector<std::pair<std::string, std::string>>& partes) {
  int erro = 0;
  zip_t* z = zip_open(pasta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!z) std::abort();
  for (const auto& [nome, texto] : partes) {
    zip_source_t* s = zip_source_buffer(z, texto.data(), texto.size(), 0);
    if (!s || zip_file_add(z, nome.c_str(), s, 0) < 0) std::abort();
  }
  if (zip_close(z) != 0) std::abort();
}

struct Linhas : Visitante {
  std::vector<Linha> lidas;
  void linha(const Linha& l, Acrescimo& a) override {
    lidas.push_back(l);
    a.textos = {"v" + std::to_string(l.numero)};
    a.cabecalho = lidas.size() == 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n == 0) return 0;
  const bool ods = dados[0] & 1;
  const std::string xml(reinterpret_cast<const char*>(dados + 1), n - 1);
  if (ods) {
    escrever({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", xml}});
  } else {
    escrever({{"[Content_Types].xml", "<Types/>"},
              {"xl/workbook.xml", R"(<workbook><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
              {"xl/_rels/workbook.xml.rels",
               R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
              {"xl/worksheets/sheet1.xml", xml}});
  }
  Linhas antes;
  std::size_t coluna = 0;
  try {
    TPasta p(pasta);
    const std::size_t i = p.planilha("");
    coluna = p.colunas(i);
    p.Ler(i, antes);
    if (coluna >= 16384) return 0;  // no room for a new column
    Linhas escritas;
    if (std::FILE* f = std::fopen(copia.c_str(), "wb")) std::fclose(f);
    p.Gravar(i, coluna, 1, escritas, copia);
  } catch (const Erro&) {
    return 0;  // refused: nothing more to check
  }
  TPasta q(copia);  // throws, and so fails, when the copy is unreadable
  Linhas depois;
  q.Ler(q.planilha(""), depois);
  if (depois.lidas.size() != antes.lidas.size()) std::abort();
  for (std::size_t k = 0; k < antes.lidas.size(); ++k) {
    const Linha& a = antes.lidas[k];
    Linha d = depois.lidas[k];
    if (d.numero != a.numero || d.celulas.size() != coluna + 1 || d.celulas[coluna] != "v" + std::to_string(a.numero))
      std::abort();
    d.celulas.resize(coluna);
    std::vector<std::string> c = a.celulas;
    c.resize(coluna);
    if (c != d.celulas) std::abort();
  }
  return 0;
}
