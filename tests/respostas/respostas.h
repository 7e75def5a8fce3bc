// The table every face answers (casos.tsv): a state and a number as people
// write them, a rule set, and the verdict and reason every face gives. Read
// whole by the tests of each face in C++ (the engine, its C interface,
// validar-ie, the component); respostas.mjs reads it for JavaScript, and the
// SQL and consumer tests read it themselves.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CKIE.h"

struct Resposta {
  std::string uf, ie, regras, veredito, motivo;  // fields as they stand: blanks, "\N" and all
  ckie::Regras conjunto() const { return regras == "classicas" ? ckie::Regras::classicas : ckie::Regras::vigentes; }
  std::string nome() const { return "«" + uf + "» «" + ie + "» " + regras; }
};

// The rows of `caminho` after its '#' line; throws on a row that is not five
// fields or names another rule set, so that a broken table fails every face.
inline std::vector<Resposta> Ler_Respostas(const char* caminho = RESPOSTAS) {
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw std::runtime_error(std::string("cannot read ") + caminho);
  std::vector<Resposta> linhas;
  std::string linha;
  std::getline(arquivo, linha);
  if (!linha.starts_with('#')) throw std::runtime_error("the table begins with its '#' line");
  while (std::getline(arquivo, linha)) {
    std::vector<std::string> c;
    std::size_t de = 0;
    for (std::size_t tab; (tab = linha.find('\t', de)) != std::string::npos; de = tab + 1) c.push_back(linha.substr(de, tab - de));
    c.push_back(linha.substr(de));
    if (c.size() != 5 || (c[2] != "vigentes" && c[2] != "classicas"))
      throw std::runtime_error("not a row of uf, ie, regras, veredito, motivo: " + linha);
    linhas.push_back({c[0], c[1], c[2], c[3], c[4]});
  }
  if (linhas.empty()) throw std::runtime_error("no rows");
  return linhas;
}
