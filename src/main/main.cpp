// validador-ie: starts the application and its one window.
#include <QApplication>
#include <QIcon>

#include "medir_partida.h"
#include "validar.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Preparar_Aplicacao();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/validador-ie.png")));

  TForm1 janela;
  Form1 = &janela;
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
