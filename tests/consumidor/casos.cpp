// The cases of casos.tsv through the C++ interface; each check once more
// through the plug-in (extensao.cpp); and every state's generated numbers
// passing its own rules.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CKIE.h"

// Answers each line of the table with the engine's own text and compares it with the fifth field.
// main splits the line and hands the fields to responder, which picks the engine call by the
// operation's name. The failure count is shared by reference, because responder adds to it when
// the plug-in's verdict differs from the engine's, apart from the text comparison in main. Numbers
// generated from fixed seeds are then validated under both rule sets.
extern "C" int extensao_validar(const char* numero, const char* uf, int vigentes);

namespace {

// As ckie_validar answers: an unknown state refused, anything else without a digit.
std::string nome(ckie::Veredito v, std::string_view uf) {
  if (v == ckie::Veredito::valida) return "valida";
  return v == ckie::Veredito::invalida || (v == ckie::Veredito::erro && ckie::Ler_Estado(uf) < 0) ? "invalida"
                                                                                                  : "sem_digitos";
}

std::string responder(const std::vector<std::string>& c, int& falhas) {
  const std::string &op = c[0], &uf = c[1], &numero = c[2];
  const ckie::Regras regras = c[3] == "vigentes" ? ckie::Regras::vigentes : ckie::Regras::classicas;
  if (op == "validar") {
    const ckie::Veredito v = ckie::Validar(numero, uf, regras);
    if (extensao_validar(numero.c_str(), uf.c_str(), regras == ckie::Regras::vigentes) != static_cast<int>(v)) {
      std::printf("extensao_validar differs on %s %s\n", uf.c_str(), numero.c_str());
      ++falhas;
    }
    return nome(v, uf);
  }
  if (op == "veredito") return std::string(ckie::Palavra(ckie::Analisar(numero, uf, regras).veredito));
  if (op == "explicar") return ckie::Explicar(ckie::Analisar(numero, uf, regras));
  if (op == "mascara") return std::string(ckie::Mascara(uf));
  if (op == "zeros") {
    const int e = ckie::Ler_Estado(uf);
    return e < 0 ? "" : std::string(ckie::Layout_De(ckie::Estados[static_cast<std::size_t>(e)])->zeros);
  }
  if (op == "formatar") {
    char f[24];
    return std::string(f, ckie::Formatar(numero, uf, f, regras));
  }
  if (op == "detectar") {
    std::string estados;
    const std::uint32_t bits = ckie::Detectar(numero, regras);
    for (std::size_t i = 0; i < ckie::Estados.size(); ++i)
      if (bits >> i & 1) {
        if (!estados.empty()) estados += ' ';
        estados += ckie::Estados[i];
      }
    return estados;
  }
  if (op == "estados") {
    std::string estados;
    for (std::string_view e : ckie::Estados) (estados += estados.empty() ? "" : " ") += e;
    return estados;
  }
  return "unknown operation " + op;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: casos_cpp casos.tsv\n");
    return 2;
  }
  std::ifstream arquivo(argv[1]);
  int casos = 0, falhas = 0;
  for (std::string linha; std::getline(arquivo, linha);) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> c;
    std::istringstream campos(linha);
    for (std::string campo; std::getline(campos, campo, '\t');) c.push_back(campo);
    // getline yields no field after a trailing tab: "zeros", "XX", "", "classicas" and a final tab
    // give four pieces, and the empty fifth is added here.
    if (c.size() == 4) c.emplace_back();  // an empty expected text
    ++casos;
    const std::string obtido = c.size() == 5 ? responder(c, falhas) : "a line of " + std::to_string(c.size()) + " fields";
    // The size is tested first, so c[4] is not read on a line with too few fields.
    if (c.size() != 5 || obtido != c[4]) {
      std::printf("%s: got \"%s\"\n", linha.c_str(), obtido.c_str());
      ++falhas;
    }
  }
  for (ckie::Regras regras : {ckie::Regras::classicas, ckie::Regras::vigentes})
    for (std::uint64_t semente = 1; semente <= 10; ++semente)
      for (std::string_view uf : ckie::Estados) {
        // A new generator for each state makes its number depend on the seed alone, not on the
        // states before it.
        std::mt19937_64 aleatorio(semente);
        const ckie::Gerado g = ckie::Gerar(uf, ckie::Aleatorio::De(aleatorio), regras);
        ++casos;
        if (ckie::Validar(g.formatado(), uf, regras) != ckie::Veredito::valida) {
          // Printed with explicit lengths, since a string_view doesn't promise a NUL at its end.
          std::printf("generated %.*s for %.*s refused\n", static_cast<int>(g.n_texto), g.texto,
                      static_cast<int>(uf.size()), uf.data());
          ++falhas;
        }
      }
  std::printf("casos_cpp: %d cases, %d failed\n", casos, falhas);
  return casos > 0 && falhas == 0 ? 0 : 1;
}
