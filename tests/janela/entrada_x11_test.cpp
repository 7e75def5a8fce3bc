// The window on a real X server with a window manager (tests/janela/x11.sh
// starts both), its input real: xdotool moves the pointer, clicks and types
// through the server, and Ctrl+V pastes from the X clipboard. Then
// validador-ie itself, started with and without --regras classicas.
#include <QProcess>

#include "janela.h"

namespace {

const QString valida = QStringLiteral("A IE fornecida foi validada.");
const QString erro = QStringLiteral("Um erro foi encontrado no processo de validação.");

// xdotool with these arguments; its exit status.
int xdotool(const QStringList& argumentos, int espera = 10000) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), argumentos);
  if (!p.waitForFinished(espera)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

class Entrada_X11 : public Com_Janela {
  Q_OBJECT

  // A click at `onde` in `w`, by the pointer, through the server.
  void clicar(QWidget* w, QPoint onde) {
    const QPoint p = w->mapTo(form, onde);
    QCOMPARE(xdotool({"mousemove", "--window", QString::number(form->winId()), QString::number(p.x()),
                      QString::number(p.y()), "click", "1"}),
             0);
  }
  void clicar(QWidget* w) { clicar(w, w->rect().center()); }
  void teclar(const QString& texto) { QCOMPARE(xdotool({"type", "--delay", "15", "--", texto}), 0); }
  void tecla(const QString& nome) { QCOMPARE(xdotool({"key", nome}), 0); }
  // "Checar" clicked; the text of the one box it opens.
  QString checar() {
    Caixas caixas;
    clicar(form->Button1);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(caixas.vistas.size(), size_t{1}, 10000); }();
    return caixas.vistas.empty() ? QString() : caixas.vistas[0].texto;
  }
  void escolher(const QString& uf) {
    clicar(form->ComboBox1->lineEdit());
    tecla(QStringLiteral("ctrl+a"));
    teclar(uf);
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Preparar_Aplicacao();
  }
  void init() { abrir(ckie::Regras::vigentes); }
  void cleanup() { fechar(); }

  void peDeNoveDigitosDigitado() {
    clicar(form->MaskEdit1);
    teclar(QStringLiteral("0321418-40"));
    QTRY_COMPARE(exibido(), QStringLiteral("0321418-40"));
    QCOMPARE(checar(), valida);
  }

  // A click in the middle of the empty field, then Ctrl+V: the paste
  // starts at the first position.
  void peColadoDepoisDeUmCliqueNoMeio() {
    QApplication::clipboard()->setText(QStringLiteral("0321418-40"));
    clicar(form->MaskEdit1, QPoint(form->MaskEdit1->width() / 2, form->MaskEdit1->height() / 2));
    QTRY_COMPARE(form->MaskEdit1->cursorPosition(), 0);
    tecla(QStringLiteral("ctrl+v"));
    QTRY_COMPARE(exibido(), QStringLiteral("0321418-40"));
    QCOMPARE(checar(), valida);
  }

  void mgDeQuatorzeDigitosColadoERecusado() {
    escolher(QStringLiteral("MG"));
    QTRY_COMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000.000.000/0000"));
    QApplication::clipboard()->setText(QStringLiteral("06230790400811"));
    QSignalSpy bipe(form->MaskEdit1, &QLineEdit::inputRejected);
    clicar(form->MaskEdit1);
    tecla(QStringLiteral("ctrl+v"));
    QTRY_COMPARE(bipe.count(), 1);
    QCOMPARE(exibido(), QStringLiteral("___.___.___/____"));  // never cut to its first thirteen
    QCOMPARE(checar(), erro);
  }

  void estadoPorExtensoNaLista() {
    escolher(QStringLiteral("sao paulo"));
    QTRY_COMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000.000.000.000"));
    tecla(QStringLiteral("Tab"));
    QTRY_COMPARE(form->ComboBox1->currentText(), QStringLiteral("SP"));
    clicar(form->MaskEdit1);
    teclar(QStringLiteral("790443516292"));
    QTRY_COMPARE(exibido(), QStringLiteral("790.443.516.292"));
    QCOMPARE(checar(), valida);
  }

  // The classic window: PE's fourteen positions, a nine-digit number an
  // incomplete entry that may not be checked.
  void janelaClassica() {
    abrir(ckie::Regras::classicas);
    QCOMPARE(exibido(), QStringLiteral("__._.___._______-_"));
    clicar(form->MaskEdit1);
    teclar(QStringLiteral("032141840"));
    QTRY_COMPARE(exibido(), QStringLiteral("03.2.141.840____-_"));
    QCOMPARE(checar(), QStringLiteral("Invalid input value.  Use escape key to abandon changes."));
  }

  // validador-ie itself: BA's nine-digit 9266939-15 typed into it is valid
  // in the rules in force, and in the classic window (BA's eight positions)
  // is not.
  void programa_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("caixa");
    QTest::newRow("em vigor") << QStringList{} << "IE Verdadeira";
    QTest::newRow("--regras classicas") << QStringList{"--regras", "classicas"} << "IE Falsa";
    QTest::newRow("--regras=classicas") << QStringList{"--regras=classicas"} << "IE Falsa";
  }
  void programa() {
    QFETCH(QStringList, argumentos);
    QFETCH(QString, caixa);
    QProcess programa;
    programa.start(QStringLiteral(VALIDADOR_IE), argumentos);
    QVERIFY(programa.waitForStarted());
    const auto fim = qScopeGuard([&] {
      programa.kill();
      programa.waitForFinished();
    });
    QProcess busca;
    busca.start(QStringLiteral("xdotool"), {"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(programa.processId()),
                                            "--name", "^Validador de IE$"});
    QVERIFY(busca.waitForFinished(10000));
    const QString janela = QString::fromLatin1(busca.readAllStandardOutput()).split(u'\n').value(0);
    QVERIFY2(!janela.isEmpty(), "validador-ie's window did not appear");
    QCOMPARE(xdotool({"windowactivate", "--sync", janela}), 0);
    // As docs/capturar.sh drives it: the list, the field, "Checar".
    QCOMPARE(xdotool({"mousemove", "--window", janela, "215", "34", "click", "1", "key", "ctrl+a", "type", "BA"}), 0);
    QCOMPARE(xdotool({"mousemove", "--window", janela, "96", "34", "click", "1", "key", "Home", "type", "--delay", "15", "926693915"}), 0);
    QCOMPARE(xdotool({"mousemove", "--window", janela, "284", "34", "click", "1"}), 0);
    QCOMPARE(xdotool({"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(programa.processId()), "--name",
                      QStringLiteral("^%1$").arg(caixa)}),
             0);
  }
};

QTEST_MAIN(Entrada_X11)
#include "entrada_x11_test.moc"
