// The Qt component from the installed package: its mask and template.
#include <QCoreApplication>
#include <cstdio>

#include "TCKIE.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TCKIE ckie;
  const QString mascara = ckie.Mascara_Inscricao("MG");
  std::printf("componente_cpp: %s %s\n", qPrintable(mascara), qPrintable(ckie.Inscricao()));
  return mascara == QStringLiteral("000.000.000/0000") && ckie.Inscricao() == QStringLiteral("0000000000000") ? 0 : 1;
}
