// validador-ie's options, the same on Linux (Qt) and on Windows (Win32):
// --regras R (or --regras=R), -h or --help, --version, read before any
// window is made, so that they answer without a display.
#pragma once

#include <string>
#include <string_view>

#include "CKIE.h"
#include "ckie_versao.h"

namespace validador_ie {

struct Opcoes {
  enum class Pedido { janela, ajuda, versao, erro } pedido = Pedido::janela;
  ckie::Regras regras = ckie::Regras::vigentes;
  std::string erro;  // for Pedido::erro
};

// `outras` (the toolkit's own options): arguments that are none of these
// are left alone; without it they are an error. `barra`: "/?" asks for
// the help, as Windows' programs take it.
inline Opcoes Ler_Opcoes(int argc, char** argv, bool outras, bool barra = false) {
  Opcoes o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help" || (barra && a == "/?")) return {Opcoes::Pedido::ajuda, o.regras, {}};
    if (a == "--version") return {Opcoes::Pedido::versao, o.regras, {}};
    // As validar-ie takes it: "--regras R" or "--regras=R".
    if (a == "--regras" || a.starts_with("--regras=")) {
      const std::string_view r = a == "--regras" ? (i + 1 < argc ? argv[++i] : "") : a.substr(9);
      if (!ckie::Ler_Regras(r, o.regras)) return {Opcoes::Pedido::erro, o.regras, "--regras é vigentes ou classicas"};
    } else if (!outras) {
      return {Opcoes::Pedido::erro, o.regras, "argumento desconhecido: " + std::string(a)};
    }
  }
  return o;
}

// The help: `uso` after the program's name, `opcoes` the lines of the
// options of this build after those of every build.
inline std::string Ajuda(std::string_view uso, std::string_view ajuda, std::string_view opcoes) {
  std::string s = "Uso: validador-ie ";
  s += uso;
  s += R"(

Abre a janela que confere inscrições estaduais: escolha o estado, digite o
número no campo com o formato desse estado e pressione "Checar".
Para conferir na linha de comando ou em lote: validar-ie --help.

Opções:
  --regras R     vigentes (o padrão): as regras em vigor hoje; o campo toma
                 cada forma dos números do estado (PE com 9 ou 14 dígitos)
                 e a lista lê o estado por extenso ("pernambuco");
                 ou classicas: as regras e a janela clássicas
)";
  s += ajuda;
  s += "\n  --version      mostra a versão\n";
  s += opcoes;
  return s;
}

inline std::string Versao() { return "validador-ie " CKIE_VERSAO "\n"; }

// The line of an error, and where to look.
inline std::string Mensagem_Erro(std::string_view erro) {
  return "validador-ie: " + std::string(erro) + "\nUse \"validador-ie --help\" para ver as opções.\n";
}

}  // namespace validador_ie
