// The window of the rules in force (validador-ie's default) on its real
// widgets: the field takes every form of the state's numbers from what is
// typed, pastes go in whole or not at all, the list reads a state as people
// write it, and the verdicts are the engine's.
#include <QComboBox>

#include "janela.h"

namespace {

const QString valida = QStringLiteral("A IE fornecida foi validada.");
const QString invalida = QStringLiteral("A IE fornecida não foi validada.");
const QString erro = QStringLiteral("Um erro foi encontrado no processo de validação.");

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

class Janela_Em_Vigor : public Com_Janela {
  Q_OBJECT

  // The verdict box's text after "Checar", and that it was the only box.
  QString veredito() {
    Caixas caixas;
    checar();
    [&] { QTRY_COMPARE(caixas.vistas.size(), size_t{1}); }();
    return caixas.vistas.empty() ? QString() : caixas.vistas[0].texto;
  }
  // Types into the list over its whole text, as after Tab; a letter beyond
  // ASCII as a keyboard layout that has it sends it.
  void digitar_na_lista(const QString& texto) {
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    form->ComboBox1->lineEdit()->selectAll();
    for (const QChar c : texto) {
      if (c.unicode() < 0x80)
        QTest::keyClicks(form->ComboBox1, QString(c));
      else
        QTest::sendKeyEvent(QTest::Click, form->ComboBox1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

 private slots:
  void initTestCase() { Preparar_Aplicacao(); }
  void init() { abrir(ckie::Regras::vigentes); }
  void cleanup() { fechar(); }

  void inicio() {
    QCOMPARE(form->CKIE1->Regras(), TCKIE::Conjunto_Regras::vigentes);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PE"));
    // PE's numbers have nine digits today, fourteen before: the shorter form first.
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("0000000-00"));
    QCOMPARE(exibido(), QStringLiteral("_______-__"));
    QVERIFY(form->MaskEdit1->hasFocus());
    QCOMPARE(veredito(), erro);  // nothing typed
  }

  void pernambuco_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("resposta");
    QTest::newRow("9 dígitos") << "032141840" << "0321418-40" << valida;
    QTest::newRow("9 com hífen") << "0321418-40" << "0321418-40" << valida;
    QTest::newRow("9, outro dígito") << "032141841" << "0321418-41" << invalida;
    QTest::newRow("14 dígitos") << "18100100000049" << "18.1.001.0000004-9" << valida;
    QTest::newRow("14 com separadores") << "18.1.001.0000004-9" << "18.1.001.0000004-9" << valida;
  }
  void pernambuco() {
    QFETCH(QString, digitado);
    QFETCH(QString, campo);
    QFETCH(QString, resposta);
    digitar(digitado);
    QCOMPARE(exibido(), campo);
    QCOMPARE(veredito(), resposta);
    QCOMPARE(exibido(), campo);  // the window keeps what it shows
    QCOMPARE(form->CKIE1->Inscricao(), QString(9, u'0'));
  }

  // Every state, numbers of each of its forms typed as their digits: the
  // field shows them as validar-ie --formata writes them, and they validate.
  void cadaEstado() {
    std::mt19937_64 g(20270102);
    for (std::string_view uf : ckie::Estados) {
      escolher(qs(uf));
      for (int i = 0; i < 6; ++i) {
        const ckie::Gerado n = ckie::Gerar(uf, ckie::Aleatorio::De(g));
        clicar(form->MaskEdit1);
        form->MaskEdit1->selectAll();
        QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
        QTest::keyClicks(form->MaskEdit1, qs(n.numero()));
        QCOMPARE(exibido(), qs(n.formatado()));
        QCOMPARE(veredito(), valida);
      }
    }
  }

  void formasPeloQueSeDigita_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("campo");
    QTest::newRow("BA, 9 dígitos") << "BA" << "9266939-15" << "9266939-15";
    QTest::newRow("RN, 10 dígitos") << "RN" << "2000400400" << "20.0.040.040-0";
    QTest::newRow("TO, 9 dígitos") << "TO" << "290227836" << "290227836";
    QTest::newRow("SP, produtor rural") << "SP" << "P-01100424.3/002" << "P-01100424.3/002";
    QTest::newRow("SP, produtor rural, p") << "SP" << "p011004243002" << "P-01100424.3/002";
    QTest::newRow("RO, só 14 dígitos") << "RO" << "00000000625213" << "0000000062521-3";
  }
  void formasPeloQueSeDigita() {
    QFETCH(QString, uf);
    QFETCH(QString, digitado);
    QFETCH(QString, campo);
    escolher(uf);
    digitar(digitado);
    QCOMPARE(exibido(), campo);
    QCOMPARE(veredito(), valida);
  }

  // Backspace over the tenth digit: the nine-digit form again; erasing it
  // all and typing anew starts from the shortest.
  void apagarVoltaAFormaCurta() {
    digitar("0321418401");
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00.0.000.0000000-0"));
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QCOMPARE(exibido(), QStringLiteral("0321418-40"));
    QCOMPARE(form->MaskEdit1->cursorPosition(), 10);
    QCOMPARE(veredito(), valida);
  }

  void colar_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("bipes");
    QTest::newRow("PE, 9 dígitos") << "PE" << "0321418-40" << "0321418-40" << 0;
    QTest::newRow("PE, de uma planilha") << "PE" << "'0321418-40" << "0321418-40" << 0;
    QTest::newRow("PE, 14 dígitos") << "PE" << "18.1.001.0000004-9" << "18.1.001.0000004-9" << 0;
    QTest::newRow("PE, 15 dígitos") << "PE" << "181001000000491" << "_______-__" << 1;
    QTest::newRow("MG, 14 dígitos") << "MG" << "06230790400811" << "___.___.___/____" << 1;
    QTest::newRow("SP, produtor rural") << "SP" << " P-01100424.3/002" << "P-01100424.3/002" << 0;
  }
  // Pasted after a click in the middle of the empty field: from its first
  // position, whole, or not at all.
  void colar() {
    QFETCH(QString, uf);
    QFETCH(QString, colado);
    QFETCH(QString, campo);
    QFETCH(int, bipes);
    if (uf != u"PE") escolher(uf);
    clicar(form->MaskEdit1, QPoint(form->MaskEdit1->width() / 2, form->MaskEdit1->height() / 2));
    QCOMPARE(form->MaskEdit1->cursorPosition(), 0);
    QSignalSpy bipe(form->MaskEdit1, &QLineEdit::inputRejected);
    Com_Janela::colar(form->MaskEdit1, colado);
    QCOMPARE(exibido(), campo);
    QCOMPARE(bipe.count(), bipes);
    QCOMPARE(veredito(), bipes ? erro : valida);  // a refused paste leaves nothing to check
  }

  // Pasted into a field already holding digits, over them all: the paste
  // that fits replaces them; one that does not leaves them.
  void colarSobreONumero() {
    escolher(QStringLiteral("MG"));
    digitar("0623079040081");
    QTest::keyClick(form->MaskEdit1, Qt::Key_A, Qt::ControlModifier);
    Com_Janela::colar(form->MaskEdit1, QStringLiteral("06230790400811"));
    QCOMPARE(exibido(), QStringLiteral("062.307.904/0081"));
    QCOMPARE(veredito(), valida);
  }

  void estadoPorExtenso_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("uf");
    QTest::newRow("sao paulo") << "sao paulo" << "SP";
    QTest::newRow("São Paulo") << "São Paulo" << "SP";
    QTest::newRow("pernambuco") << "pernambuco" << "PE";
    QTest::newRow("mato grosso do sul") << "mato grosso do sul" << "MS";
    QTest::newRow("IBGE 35") << "35" << "SP";
    QTest::newRow("s.p.") << "s.p." << "SP";
  }
  void estadoPorExtenso() {
    QFETCH(QString, digitado);
    QFETCH(QString, uf);
    digitar_na_lista(digitado);
    QCOMPARE(form->ComboBox1->currentText(), digitado);  // as typed
    QCOMPARE(form->ComboBox1->currentIndex(), form->ComboBox1->findText(uf));
    QCOMPARE(form->MaskEdit1->EditMask(), QString::fromLatin1(ckie::Formatos_De(uf.toStdString()).lista[0].mascara.data()));
    // Leaving the list shows the state's code.
    QTest::keyClick(form->ComboBox1, Qt::Key_Tab);
    QCOMPARE(form->ComboBox1->currentText(), uf);
    std::mt19937_64 g(7);
    const ckie::Gerado n = ckie::Gerar(uf.toStdString(), ckie::Aleatorio::De(g));
    digitar(qs(n.numero()));
    QCOMPARE(veredito(), valida);
  }

  // A code completes as in the classic window; a text that is no state
  // leaves the field as it was, and a check of it is "Erro".
  void codigoEEstadoDesconhecido() {
    digitar_na_lista(QStringLiteral("s"));
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("sC"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000.000.000"));  // read as SC, in any case
    digitar_na_lista(QStringLiteral("XX"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000.000.000"));
    digitar("123456789");
    QCOMPARE(veredito(), erro);
    QCOMPARE(form->CKIE1->Estado(), QStringLiteral("XX"));
  }

  // The digits stay through states with fewer: PE's fourteen through PI's nine.
  void digitosAtravesDeEstados() {
    digitar("18100100000049");
    escolher(QStringLiteral("PI"));
    QCOMPARE(exibido(), QStringLiteral("181001000"));
    escolher(QStringLiteral("PE"));
    QCOMPARE(exibido(), QStringLiteral("18.1.001.0000004-9"));
    QVERIFY(!form->MaskEdit1->Modified());
    QCOMPARE(veredito(), valida);
  }

  // A changed, incomplete entry is refused as in the classic window.
  void entradaIncompletaRecusada() {
    QTest::keyClicks(form->MaskEdit1, "12345");
    Caixas caixas;
    checar();
    QTRY_COMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].texto, recusa);
    QCOMPARE(caixas.vistas[0].titulo, titulo);
    QCOMPARE(form->MaskEdit1->cursorPosition(), 5);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Escape);
    QCOMPARE(exibido(), QStringLiteral("_______-__"));
  }

  void aoAcaso() {
    std::set<QString> mascaras;
    for (std::string_view uf : ckie::Estados)
      for (const ckie::Formato& f : ckie::Formatos_De(uf)) mascaras.insert(qs(f.mascara));
    passeio(2000, 20270103, mascaras);
  }
};

QTEST_MAIN(Janela_Em_Vigor)
#include "vigentes_test.moc"
