// A bare Qt window with the same five widgets as validador-ie, for comparing
// start-up time and memory (bench/partida.sh).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "medir_partida.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget janela;
  janela.resize(330, 62);
  (new QLabel(QStringLiteral("Inscrição estadual"), &janela))->move(8, 8);
  (new QLabel(QStringLiteral("Estado"), &janela))->move(191, 8);
  (new QLineEdit(&janela))->setGeometry(8, 24, 177, 21);
  (new QPushButton(QStringLiteral("Checar"), &janela))->setGeometry(247, 22, 75, 25);
  auto* lista = new QComboBox(&janela);
  lista->setEditable(true);
  lista->setGeometry(191, 24, 50, 21);
  for (int i = 0; i < 27; ++i) lista->addItem(QString::number(i));
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
