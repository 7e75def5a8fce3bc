// validador-ie: starts the application and its one window.
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string_view>

#include "CKIE.h"
#include "medir_partida.h"
#include "opcoes.h"
#include "validar.h"

namespace {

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

int uso(std::string_view mensagem) {
  const std::string m = validador_ie::Mensagem_Erro(mensagem);
  std::fwrite(m.data(), 1, m.size(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own options (-platform ...) are Qt's to read.
  const validador_ie::Opcoes opcoes = validador_ie::Ler_Opcoes(argc, argv, true);
  switch (opcoes.pedido) {
    case validador_ie::Opcoes::Pedido::ajuda:
      return responder(validador_ie::Ajuda("[--regras R] [opções do Qt]", "  -h, --help     mostra esta ajuda",
                                           "  -platform P    a plataforma do Qt (xcb, wayland, offscreen ...)\n"));
    case validador_ie::Opcoes::Pedido::versao: return responder(validador_ie::Versao());
    case validador_ie::Opcoes::Pedido::erro: return uso(opcoes.erro);
    case validador_ie::Opcoes::Pedido::janela: break;
  }

  QApplication app(argc, argv);
  Preparar_Aplicacao();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/validador-ie.png")));

  TForm1 janela(opcoes.regras);
  Form1 = &janela;
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
