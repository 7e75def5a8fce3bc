// The titles as the window system has them, on a real X server with a window
// manager (tests/janela/x11.sh starts both): Qt formats a title for the
// platform when it hands it over, so the window's and the boxes' _NET_WM_NAME
// is read back from the server with xprop.
#include <QProcess>

#include "janela.h"

class Titulos : public Com_Janela {
  Q_OBJECT

  // The window's _NET_WM_NAME (UTF-8 text) as the X server holds it.
  static QString titulo_no_servidor(QWidget* w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000)) return QStringLiteral("(xprop did not answer)");
    const QString saida = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();  // _NET_WM_NAME = "..."
    const qsizetype de = saida.indexOf(u'"'), ate = saida.lastIndexOf(u'"');
    return de >= 0 && ate > de ? saida.mid(de + 1, ate - de - 1) : saida;
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Preparar_Aplicacao();  // as validador-ie starts
  }
  void init() { abrir(ckie::Regras::classicas); }
  void cleanup() { fechar(); }

  void janela() { QCOMPARE(titulo_no_servidor(form), QStringLiteral("Validador de IE")); }

  void caixas_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("válida") << "SP" << "790443516292" << "IE Verdadeira";
    QTest::newRow("inválida") << "SP" << "790443516293" << "IE Falsa";
    QTest::newRow("sem dígitos") << "PE" << "" << "Erro";
    QTest::newRow("recusa") << "PE" << "12345" << "Validador de IE";
  }
  void caixas() {
    QFETCH(QString, uf);
    QFETCH(QString, digitado);
    QFETCH(QString, titulo);
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(uf));
    form->Ativar(form->ComboBox1);
    clicar(form->MaskEdit1);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Home);
    QTest::keyClicks(form->MaskEdit1, digitado);
    QString no_servidor;
    Caixas caixas([&] { no_servidor = titulo_no_servidor(QApplication::activeModalWidget()); });
    clicar(form->Button1);
    QTRY_COMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, titulo);
    QCOMPARE(no_servidor, titulo);
  }
};

QTEST_MAIN(Titulos)
#include "titulos_test.moc"
