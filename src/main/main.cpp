// validador-ie: starts the application and its one window.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>

#include "medir_partida.h"
#include "validar.h"

namespace {

// Tahoma at 8 points (11 pixels); Debian's fonts-wine has a look-alike that
// fontconfig does not know, else the system's sans-serif.
QFont fonte() {
  const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
  if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
  QFont f(QStringLiteral("Tahoma"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(11);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("validador-ie"));
  QApplication::setApplicationDisplayName(QStringLiteral("Validador de IE"));
  QApplication::setDesktopFileName(QStringLiteral("validador-ie"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/validador-ie.png")));
  QApplication::setFont(fonte());

  TForm1 janela;
  Form1 = &janela;
  Medir_Partida(janela);
  janela.show();
  return app.exec();
}
