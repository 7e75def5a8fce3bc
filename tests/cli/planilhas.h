// The spreadsheet fixtures of planilhas/casos.tsv, which the program's tests
// and the page's share: a file, its expected output, exit status and options.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct Planilha {
  std::string arquivo, saida;  // full paths
  int status = 0;
  std::vector<std::string> opcoes;
};

inline std::string Ler_Arquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline std::vector<Planilha> Planilhas() {
  std::vector<Planilha> casos;
  std::istringstream tabela(Ler_Arquivo(std::string(PLANILHAS) + "casos.tsv"));
  for (std::string linha; std::getline(tabela, linha);) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> campos;
    std::istringstream l(linha);
    for (std::string c; std::getline(l, c, '\t');) campos.push_back(c);
    if (campos.size() < 3) continue;
    casos.push_back({PLANILHAS + campos[0], PLANILHAS + campos[1], std::stoi(campos[2]),
                     {campos.begin() + 3, campos.end()}});
  }
  return casos;
}
