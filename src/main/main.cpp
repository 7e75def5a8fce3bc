// validador-ie: starts the application and its one window.
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string_view>

#include "ckie_versao.h"
#include "medir_partida.h"
#include "validar.h"

namespace {

// Answers the help and version options on standard output before any Qt object exists. Otherwise
// it builds the application, prepares it, makes the window, publishes it through Form1 and hands
// control to Qt's event loop, whose result is the exit code.
constexpr std::string_view ajuda = R"(Uso: validador-ie [opções do Qt]

Abre a janela que confere inscrições estaduais: escolha o estado, digite o
número no campo com o formato desse estado e pressione "Checar".
Para conferir na linha de comando ou em lote: validar-ie --help.

Opções:
  -h, --help     mostra esta ajuda
  --version      mostra a versão
  -platform P    a plataforma do Qt (xcb, wayland, offscreen ...)
)";

// Answered before Qt starts, so that they work without a display.
int responder(std::string_view texto) {
  const bool ok = std::fwrite(texto.data(), 1, texto.size(), stdout) == texto.size();
  // fclose flushes the buffer, so a write error may only show up here; it runs even when fwrite
  // fell short.
  if (std::fclose(stdout) != 0 || !ok) {
    std::perror("validador-ie: erro ao escrever");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help") return responder(ajuda);
    if (a == "--version") return responder("validador-ie " CKIE_VERSAO "\n");
  }

  QApplication app(argc, argv);
  Preparar_Aplicacao();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/validador-ie.png")));

  TForm1 janela;
  Form1 = &janela;
  // Hooked up before show(), so that the first paint already passes the filter.
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
