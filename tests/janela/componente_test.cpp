// The component TCKIE: its fields after each operation, and the boxes.
#include <QtTest>

#include "TCKIE.h"
#include "caixas.h"

// Drives a TCKIE with no window around it and checks the number and state it holds after each
// operation. Two slots cover the mask call and access by property name; the other two take rows
// from their _data partners and run Validar, first on input without digits, then on input with
// some. Each Validar run opens a modal box, which a Caixas answers so that the call can return.
class Componente : public QObject {
  Q_OBJECT

 private slots:
  void mascaraInscricao() {
    TCKIE c;
    QCOMPARE(c.Mascara_Inscricao("PE"), QStringLiteral("00.0.000.0000000-0"));
    QCOMPARE(c.Inscricao(), QString(14, u'0'));
    QCOMPARE(c.Mascara_Inscricao("SE"), QStringLiteral("00000000-0"));
    QCOMPARE(c.Inscricao(), QString(9, u'0'));
    // Codes match by case here, so "pe" is unknown: the number stays, and the mask comes from its
    // first four characters, without blanks. Below, " 12345" gives " 123" and so "123".
    QCOMPARE(c.Mascara_Inscricao("pe"), QStringLiteral("0000"));
    QCOMPARE(c.Inscricao(), QString(9, u'0'));
    c.setInscricao("");
    QCOMPARE(c.Mascara_Inscricao("pe"), QString());
    c.setInscricao(" 12345");
    QCOMPARE(c.Mascara_Inscricao("XX"), QStringLiteral("123"));
    QCOMPARE(c.Inscricao(), QStringLiteral(" 12345"));
  }

  void propriedadesPorNome() {
    TCKIE c;
    QVERIFY(c.setProperty("Inscricao", " 1 "));
    QVERIFY(c.setProperty("Estado", "rj"));
    QCOMPARE(c.property("Inscricao").toString(), QStringLiteral(" 1 "));  // as assigned
    QCOMPARE(c.property("Estado").toString(), QStringLiteral("rj"));
    QString mascara;
    // The state passed as argument decides the mask, not the "rj" held in Estado, which would find
    // none.
    QVERIFY(QMetaObject::invokeMethod(&c, "Mascara_Inscricao", Q_RETURN_ARG(QString, mascara), Q_ARG(QString, "RJ")));
    QCOMPARE(mascara, QStringLiteral("00.000.00-0"));
  }

  void validarSemDigitos_data() {
    QTest::addColumn<QString>("inscricao");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("depois");
    QTest::newRow("vazio, RJ") << "" << "RJ" << QString(8, u'0');
    QTest::newRow("separadores, RJ") << "-./" << "RJ" << QString(8, u'0');
    QTest::newRow("espaços, RJ") << "   " << "RJ" << QString(8, u'0');
    // In lower case no zero template is found, so the number ends empty instead of as RJ's eight
    // zeros.
    QTest::newRow("vazio, rj") << "" << "rj" << QString();
    QTest::newRow("vazio, XX") << "" << "XX" << QString();
  }
  void validarSemDigitos() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(QString, depois);
    TCKIE c;
    c.setInscricao(inscricao);
    c.setEstado(estado);
    // Must exist before Validar, which blocks until the box is closed.
    Caixas caixas;
    c.Validar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("Erro"));
    QCOMPARE(caixas.vistas[0].icone, QMessageBox::Critical);
    QCOMPARE(c.Inscricao(), depois);
    QCOMPARE(c.Estado(), estado);  // not upper-cased: no rule ran
  }

  void validarComDigitos_data() {
    QTest::addColumn<QString>("inscricao");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("estadoDepois");
    QTest::addColumn<QString>("inscricaoDepois");
    QTest::newRow("se minúsculo") << "12345678-9" << "se" << "IE Verdadeira" << "SE" << QString(9, u'0');
    QTest::newRow("XX") << "123456789" << "XX" << "IE Falsa" << "XX" << QString();
    // The leading blank is kept, so the code matches no state.
    QTest::newRow("espaço e PE") << "123456789" << " PE" << "IE Falsa" << " PE" << QString();
    QTest::newRow("RO, forma de 14") << "123.456.789" << "RO" << "IE Verdadeira" << "RO" << QString(9, u'0');
  }
  void validarComDigitos() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(QString, titulo);
    QFETCH(QString, estadoDepois);
    QFETCH(QString, inscricaoDepois);
    TCKIE c;
    c.setInscricao(inscricao);
    c.setEstado(estado);
    // Copied while the box is open, because Validar replaces the judged number once it closes.
    // Compared only afterwards: a QCOMPARE failing inside the lambda would leave the lambda alone.
    QString aberta_inscricao, aberta_estado;
    Caixas caixas([&] {
      aberta_inscricao = c.Inscricao();
      aberta_estado = c.Estado();
    });
    c.Validar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, titulo);
    QCOMPARE(aberta_inscricao, QString(inscricao).remove(QRegularExpression("[^0-9]")));  // the digit string
    QCOMPARE(aberta_estado, estado.toUpper());
    QCOMPARE(c.Estado(), estadoDepois);
    QCOMPARE(c.Inscricao(), inscricaoDepois);
  }
};

QTEST_MAIN(Componente)
#include "componente_test.moc"
