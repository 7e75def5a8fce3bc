// validador-ie: starts the application and its one window.
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string_view>

#include "CKIE.h"
#include "ckie_versao.h"
#include "medir_partida.h"
#include "validar.h"

namespace {

constexpr std::string_view ajuda = R"(Uso: validador-ie [--regras R] [opções do Qt]

Abre a janela que confere inscrições estaduais: escolha o estado, digite o
número no campo com o formato desse estado e pressione "Checar".
Para conferir na linha de comando ou em lote: validar-ie --help.

Opções:
  --regras R     vigentes (o padrão): as regras em vigor hoje; o campo toma
                 cada forma dos números do estado (PE com 9 ou 14 dígitos)
                 e a lista lê o estado por extenso ("pernambuco");
                 ou classicas: as regras e a janela clássicas
  -h, --help     mostra esta ajuda
  --version      mostra a versão
  -platform P    a plataforma do Qt (xcb, wayland, offscreen ...)
)";

// Answered before Qt starts, so that they work without a display.
int responder(std::string_view texto) {
  const bool ok = std::fwrite(texto.data(), 1, texto.size(), stdout) == texto.size();
  if (std::fclose(stdout) != 0 || !ok) {
    std::perror("validador-ie: erro ao escrever");
    return 2;
  }
  return 0;
}

int uso(std::string_view mensagem) {
  std::fprintf(stderr, "validador-ie: %.*s\nUse \"validador-ie --help\" para ver as opções.\n",
               static_cast<int>(mensagem.size()), mensagem.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ckie::Regras regras = ckie::Regras::vigentes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help") return responder(ajuda);
    if (a == "--version") return responder("validador-ie " CKIE_VERSAO "\n");
    // As validar-ie takes it: "--regras R" or "--regras=R".
    if (a == "--regras" || a.starts_with("--regras=")) {
      const std::string_view r = a == "--regras" ? (i + 1 < argc ? argv[++i] : "") : a.substr(9);
      if (!ckie::Ler_Regras(r, regras)) return uso("--regras é vigentes ou classicas");
    }
  }

  QApplication app(argc, argv);
  Preparar_Aplicacao();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/validador-ie.png")));

  TForm1 janela(regras);
  Form1 = &janela;
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
