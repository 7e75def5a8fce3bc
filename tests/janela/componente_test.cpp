// The component TCKIE: its fields after each operation, and the boxes, in
// the classic rules and in those in force.
#include <QtTest>

#include "TCKIE.h"
#include "caixas.h"
#include "respostas.h"

// A component of the classic rules.
struct Classico : TCKIE {
  Classico() { setRegras(ckie::Regras::classicas); }
};

class Componente : public QObject {
  Q_OBJECT

 private slots:
  void mascaraInscricao() {
    Classico c;
    QCOMPARE(c.Mascara_Inscricao("PE"), QStringLiteral("00.0.000.0000000-0"));
    QCOMPARE(c.Inscricao(), QString(14, u'0'));
    QCOMPARE(c.Mascara_Inscricao("SE"), QStringLiteral("00000000-0"));
    QCOMPARE(c.Inscricao(), QString(9, u'0'));
    QCOMPARE(c.Mascara_Inscricao("pe"), QStringLiteral("0000"));
    QCOMPARE(c.Inscricao(), QString(9, u'0'));
    c.setInscricao("");
    QCOMPARE(c.Mascara_Inscricao("pe"), QString());
    c.setInscricao(" 12345");
    QCOMPARE(c.Mascara_Inscricao("XX"), QStringLiteral("123"));
    QCOMPARE(c.Inscricao(), QStringLiteral(" 12345"));
  }

  void propriedadesPorNome() {
    Classico c;
    QVERIFY(c.setProperty("Inscricao", " 1 "));
    QVERIFY(c.setProperty("Estado", "rj"));
    QCOMPARE(c.property("Inscricao").toString(), QStringLiteral(" 1 "));  // as assigned
    QCOMPARE(c.property("Estado").toString(), QStringLiteral("rj"));
    QString mascara;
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
    QTest::newRow("vazio, rj") << "" << "rj" << QString();
    QTest::newRow("vazio, XX") << "" << "XX" << QString();
  }
  void validarSemDigitos() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(QString, depois);
    Classico c;
    c.setInscricao(inscricao);
    c.setEstado(estado);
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
    QTest::newRow("espaço e PE") << "123456789" << " PE" << "IE Falsa" << " PE" << QString();
    QTest::newRow("RO, forma de 14") << "123.456.789" << "RO" << "IE Verdadeira" << "RO" << QString(9, u'0');
  }
  void validarComDigitos() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(QString, titulo);
    QFETCH(QString, estadoDepois);
    QFETCH(QString, inscricaoDepois);
    Classico c;
    c.setInscricao(inscricao);
    c.setEstado(estado);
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

  // ---- The rules in force, the default ----

  void regrasPorNome() {
    TCKIE c;
    QCOMPARE(c.Regras(), TCKIE::Conjunto_Regras::vigentes);
    QCOMPARE(c.property("Regras").value<TCKIE::Conjunto_Regras>(), TCKIE::Conjunto_Regras::vigentes);
    QVERIFY(c.setProperty("Regras", "classicas"));
    QCOMPARE(c.Regras(), TCKIE::Conjunto_Regras::classicas);
    QCOMPARE(c.Mascara_Inscricao("pe"), QString());  // the classic reading
    QVERIFY(c.setProperty("Regras", "vigentes"));
    QCOMPARE(c.Mascara_Inscricao("pe"), QStringLiteral("0000000-00"));
    QVERIFY(!c.setProperty("Regras", "novas"));
    QCOMPARE(c.Regras(), TCKIE::Conjunto_Regras::vigentes);
  }

  void mascaraEmVigor_data() {
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("mascara");
    QTest::newRow("PE, a forma de hoje") << "PE" << "0000000-00";
    QTest::newRow("pernambuco") << "pernambuco" << "0000000-00";
    QTest::newRow("IBGE 26") << " 26 " << "0000000-00";
    QTest::newRow("BA") << "BA" << "0000000-00";
    QTest::newRow("RO, só 14 dígitos") << "RO" << "0000000000000-0";
    QTest::newRow("MT") << "mt" << "00000000-0";
    QTest::newRow("SP") << "São Paulo" << "000.000.000.000";
    QTest::newRow("MG") << "MG" << "000.000.000/0000";
  }
  void mascaraEmVigor() {
    QFETCH(QString, estado);
    QFETCH(QString, mascara);
    TCKIE c;
    QCOMPARE(c.Mascara_Inscricao(estado), mascara);
    QCOMPARE(c.Inscricao(), QString(mascara.count(u'0'), u'0'));
    // A text that is no state: no mask, the number left alone.
    c.setInscricao(" 12345");
    QCOMPARE(c.Mascara_Inscricao("XX"), QString());
    QCOMPARE(c.Inscricao(), QStringLiteral(" 12345"));
  }

  void validarEmVigor_data() {
    QTest::addColumn<QString>("inscricao");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("estadoDepois");
    QTest::addColumn<QString>("inscricaoDepois");
    const QString pe(9, u'0');
    QTest::newRow("PE, 9 dígitos") << "0321418-40" << "PE" << "IE Verdadeira" << "PE" << pe;
    QTest::newRow("PE, 14 dígitos") << "18.1.001.0000004-9" << "PE" << "IE Verdadeira" << "PE" << pe;
    QTest::newRow("pernambuco") << "0321418-40" << "pernambuco" << "IE Verdadeira" << "PE" << pe;
    QTest::newRow("IBGE 26") << "0321418-40" << " 26 " << "IE Verdadeira" << "PE" << pe;
    QTest::newRow("PE inválida") << "0321418-41" << "pe" << "IE Falsa" << "PE" << pe;
    QTest::newRow("BA, 9 dígitos") << "9266939-15" << "BA" << "IE Verdadeira" << "BA" << pe;
    QTest::newRow("SP, produtor rural") << "P-01100424.3/002" << "SP" << "IE Verdadeira" << "SP" << QString(12, u'0');
    QTest::newRow("RO, 9 dígitos") << "101625213" << "RO" << "IE Falsa" << "RO" << QString(14, u'0');
    QTest::newRow("caractere recusado") << "&60000015" << "CE" << "IE Falsa" << "CE" << pe;
    QTest::newRow("MG, 14 dígitos") << "06230790400811" << "MG" << "IE Falsa" << "MG" << QString(13, u'0');
    QTest::newRow("estado desconhecido") << "123456789" << "XX" << "Erro" << "XX" << QString();
    QTest::newRow("vazia") << "" << "PE" << "Erro" << "PE" << pe;
    QTest::newRow("sem dígitos") << "-./" << "RJ" << "Erro" << "RJ" << QString(8, u'0');
    QTest::newRow("isento") << "Isento" << "SP" << "Erro" << "SP" << QString(12, u'0');
  }
  void validarEmVigor() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(QString, titulo);
    QFETCH(QString, estadoDepois);
    QFETCH(QString, inscricaoDepois);
    TCKIE c;
    c.setInscricao(inscricao);
    c.setEstado(estado);
    QString aberta;
    Caixas caixas([&] { aberta = c.Inscricao(); });
    c.Validar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, titulo);
    const QString texto = titulo == u"IE Verdadeira" ? TCKIE::Texto_Valida
                          : titulo == u"IE Falsa"   ? TCKIE::Texto_Invalida
                                                    : TCKIE::Texto_Erro;
    QCOMPARE(caixas.vistas[0].texto, texto);
    QCOMPARE(caixas.vistas[0].icone, titulo == u"IE Verdadeira" ? QMessageBox::Information : QMessageBox::Critical);
    QCOMPARE(aberta, inscricao);  // the number judged, as it was given
    QCOMPARE(c.Estado(), estadoDepois);
    QCOMPARE(c.Inscricao(), inscricaoDepois);
  }

  // ---- The table every face answers (tests/respostas) ----

  // In force the box is the engine's verdict: "Erro" for an unknown state, a
  // number without a digit, a blank one and the exempt word alike.
  // The classic component reads as the window always did: a number is its
  // digits alone (none: "Erro", whatever the state), and a state is one of
  // the 27 codes once "a" to "z" are upper-cased, nothing else (" sp ",
  // "S.P.", "São Paulo", "35": "IE Falsa"). With both read so, the classic
  // rules' verdict is the table's: with a digit and a known code the only
  // verdicts are valida and invalida.
  static std::string maiusculas(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }
  void respostas_data() {
    QTest::addColumn<QString>("inscricao");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("classicas");
    QTest::addColumn<QString>("titulo");
    const auto titulo = [](const std::string& veredito) {
      return veredito == "valida" ? TCKIE::Titulo_Valida : veredito == "invalida" ? TCKIE::Titulo_Invalida : TCKIE::Titulo_Erro;
    };
    for (const Resposta& r : Ler_Respostas()) {
      const QString inscricao = QString::fromStdString(r.ie), estado = QString::fromStdString(r.uf);
      const bool classicas = r.conjunto() == ckie::Regras::classicas;
      QString esperado = titulo(r.veredito);
      if (classicas && !inscricao.contains(QRegularExpression("[0-9]"))) {
        esperado = TCKIE::Titulo_Erro;
      } else if (classicas && ckie::Indice_Estado(maiusculas(r.uf)) < 0) {
        esperado = TCKIE::Titulo_Invalida;
      }
      QTest::newRow(r.nome().c_str()) << inscricao << estado << classicas << esperado;
    }
  }
  void respostas() {
    QFETCH(QString, inscricao);
    QFETCH(QString, estado);
    QFETCH(bool, classicas);
    QFETCH(QString, titulo);
    TCKIE c;
    c.setRegras(classicas ? ckie::Regras::classicas : ckie::Regras::vigentes);
    c.setInscricao(inscricao);
    c.setEstado(estado);
    Caixas caixas;
    c.Validar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, titulo);
  }
};

QTEST_MAIN(Componente)
#include "componente_test.moc"
