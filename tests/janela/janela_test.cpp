// The window on its real widgets: typing, clicks through the window, and the
// real message boxes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <random>
#include <set>

#include "CKIE.h"
#include "TCKIE.h"
#include "TCaixa_Combinada.h"
#include "TCampo_Mascarado.h"
#include "caixas.h"
#include "separador_data.h"
#include "validar.h"

namespace {

const QString vazio_PE = QStringLiteral("__._.___._______-_");
const QString recusa = QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

}  // namespace

class Janela : public QObject {
  Q_OBJECT

  TForm1* form = nullptr;

  // A click as the user makes it: through the window, so that a refusal can
  // stop it before Qt moves the focus.
  void clicar(QWidget* w) {
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form, w->rect().center()));
  }
  void checar() { clicar(form->Button1); }
  // Clicks into the field and types from its first position.
  void digitar(const QString& teclas) {
    clicar(form->MaskEdit1);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Home);
    QTest::keyClicks(form->MaskEdit1, teclas);
  }
  // Picks an item from the open list with the mouse.
  void escolher(const QString& uf) {
    form->ComboBox1->showPopup();
    auto* lista = form->ComboBox1->view();
    const QModelIndex i = lista->model()->index(form->ComboBox1->findText(uf), 0);
    lista->scrollTo(i);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(i).center());
    form->activateWindow();  // the offscreen platform leaves that to us
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  QString exibido() const { return form->MaskEdit1->QLineEdit::text(); }

 private slots:
  void init() {
    form = new TForm1;
    Form1 = form;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  void cleanup() {
    delete form;
    form = nullptr;
  }

  void inicio() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Validador de IE"));
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PE"));
    QCOMPARE(form->ComboBox1->currentIndex(), 16);
    QCOMPARE(form->ComboBox1->count(), 27);
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00.0.000.0000000-0"));
    QCOMPARE(exibido(), vazio_PE);
    QCOMPARE(form->MaskEdit1->Text(), QStringLiteral("  . .   .       - "));
    QVERIFY(form->MaskEdit1->hasFocus());
    QCOMPARE(form->CKIE1->Inscricao(), QString(14, u'0'));
    QCOMPARE(form->Label1->text(), QStringLiteral("Inscrição estadual"));
    QCOMPARE(form->Button1->text(), QStringLiteral("Checar"));
    QCOMPARE(form->MaskEdit1->geometry(), QRect(8, 24, 177, 21));
    QCOMPARE(form->Button1->geometry(), QRect(247, 22, 75, 25));
    QCOMPARE(form->ComboBox1->geometry(), QRect(191, 24, 50, 21));
    QCOMPARE(form->Label2->pos(), QPoint(191, 8));
    QCOMPARE(form->MaskEdit1->accessibleName(), QStringLiteral("Inscrição estadual"));
    QCOMPARE(form->ComboBox1->accessibleName(), QStringLiteral("Estado"));
  }

  void checarSemNadaDigitado() {
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("Erro"));
    QCOMPARE(caixas.vistas[0].texto, QStringLiteral("Um erro foi encontrado no processo de validação."));
    QCOMPARE(caixas.vistas[0].icone, QMessageBox::Critical);
    QCOMPARE(form->CKIE1->Inscricao(), QString(14, u'0'));
    QCOMPARE(exibido(), vazio_PE);  // the window keeps what it shows
  }

  void entradaIncompletaRecusada_data() {
    QTest::addColumn<int>("saida");  // 0: click on Checar, 1: Tab, 2: Enter, 3: click on the list
    QTest::newRow("clique em Checar") << 0;
    QTest::newRow("Tab") << 1;
    QTest::newRow("Enter") << 2;
    QTest::newRow("clique na lista") << 3;
  }
  void entradaIncompletaRecusada() {
    QFETCH(int, saida);
    QTest::keyClicks(form->MaskEdit1, "12345");
    QCOMPARE(form->MaskEdit1->Text(), QStringLiteral("12.3.45 .       - "));
    {
      Caixas caixas;
      switch (saida) {
        case 0: checar(); break;
        case 1: QTest::keyClick(form->MaskEdit1, Qt::Key_Tab); break;
        case 2: QTest::keyClick(form->MaskEdit1, Qt::Key_Return); break;
        case 3: clicar(form->ComboBox1); break;
      }
      QTRY_COMPARE(caixas.vistas.size(), size_t{1});  // the refusal, and no verdict
      QCOMPARE(caixas.vistas[0].titulo, QApplication::applicationDisplayName());
      QCOMPARE(caixas.vistas[0].texto, recusa);
      QCOMPARE(caixas.vistas[0].icone, QMessageBox::Critical);
    }
    QCOMPARE(form->focusWidget(), form->MaskEdit1);
    QCOMPARE(form->MaskEdit1->cursorPosition(), 7);  // the first blank digit position: "12.3.45_"
    QCOMPARE(form->CKIE1->Inscricao(), QString(14, u'0'));  // nothing reached the component

    QTest::keyClick(form->MaskEdit1, Qt::Key_Escape);
    QCOMPARE(exibido(), vazio_PE);
    QVERIFY(!form->MaskEdit1->Modified());
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("Erro"));
  }

  // Escape brings back what the field held when it last got the focus.
  void escapeVoltaAoTextoDaUltimaVisita() {
    escolher(QStringLiteral("SE"));
    digitar("123456789");
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);  // complete: may leave
    QCOMPARE(form->focusWidget(), form->Button1);
    clicar(form->MaskEdit1);
    QTest::keyClick(form->MaskEdit1, Qt::Key_End);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QVERIFY(form->MaskEdit1->Incompleta());
    QTest::keyClick(form->MaskEdit1, Qt::Key_Escape);
    QCOMPARE(form->MaskEdit1->Text(), QStringLiteral("12345678-9"));
    QVERIFY(!form->MaskEdit1->Modified());
  }

  void mascaraDoAcre() {
    escolher(QStringLiteral("AC"));
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("AC"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00.000.000/000-00"));
    QCOMPARE(exibido(), QStringLiteral("__.___.___/___-__"));  // "/" in the C locale
  }

  void digitarNaLista_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("campo");
    QTest::newRow("s") << "s" << "sC" << 23 << "0000" << "____";
    QTest::newRow("S") << "S" << "SC" << 23 << "000.000.000" << "___.___.___";
    QTest::newRow("se") << "se" << "se" << 25 << "0000" << "____";
    QTest::newRow("SE") << "SE" << "SE" << 25 << "00000000-0" << "________-_";
    QTest::newRow("p") << "p" << "pA" << 13 << "0000" << "____";
  }
  void digitarNaLista() {
    QFETCH(QString, digitado);
    QFETCH(QString, texto);
    QFETCH(int, item);
    QFETCH(QString, mascara);
    QFETCH(QString, campo);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QVERIFY(form->ComboBox1->hasFocus());
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), QStringLiteral("PE"));  // all highlighted
    QTest::keyClicks(form->ComboBox1, digitado);
    QCOMPARE(form->ComboBox1->currentText(), texto);
    QCOMPARE(form->ComboBox1->currentIndex(), item);
    QCOMPARE(form->ComboBox1->lineEdit()->selectedText(), texto.mid(digitado.size()));
    QCOMPARE(form->MaskEdit1->EditMask(), mascara);
    QCOMPARE(exibido(), campo);
    QCOMPARE(form->ComboBox1->count(), 27);
  }

  void codigoQueNaoExiste() {
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QSignalSpy ativar(form->ComboBox1, &TCaixa_Combinada::Selecionado);
    QTest::keyClicks(form->ComboBox1, "XX");
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("XX"));
    QCOMPARE(ativar.count(), 0);
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00.0.000.0000000-0"));
    QTest::keyClick(form->ComboBox1, Qt::Key_Return);  // adds no item
    QCOMPARE(form->ComboBox1->count(), 27);

    digitar("12345678901234");
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("IE Falsa"));
    QCOMPARE(caixas.vistas[0].texto, QStringLiteral("A IE fornecida não foi validada."));
    QCOMPARE(form->CKIE1->Inscricao(), QString());  // no zero template for XX
    QCOMPARE(form->CKIE1->Estado(), QStringLiteral("XX"));
  }

  void entradaDeSergipeNoLayoutDePernambuco() {
    escolher(QStringLiteral("SE"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00000000-0"));
    digitar("12345678-9");
    QCOMPARE(form->MaskEdit1->Text(), QStringLiteral("12345678-9"));
    escolher(QStringLiteral("PE"));
    QCOMPARE(exibido(), QStringLiteral("12.3.456.789____-_"));
    QVERIFY(!form->MaskEdit1->Modified());
    Caixas caixas([this] { QCOMPARE(form->CKIE1->Inscricao(), QStringLiteral("123456789")); });
    checar();  // not refused: the field counts as unchanged
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("IE Falsa"));
  }

  void numeroValido() {
    escolher(QStringLiteral("SP"));
    digitar("790443516292");
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("IE Verdadeira"));
    QCOMPARE(caixas.vistas[0].texto, QStringLiteral("A IE fornecida foi validada."));
    QCOMPARE(caixas.vistas[0].icone, QMessageBox::Information);
    QCOMPARE(form->CKIE1->Inscricao(), QString(12, u'0'));
    QCOMPARE(form->MaskEdit1->Text(), QStringLiteral("790.443.516.292"));
  }

  void campoMascarado() {
    TCampo_Mascarado* campo = form->MaskEdit1;
    campo->setEditMask(QStringLiteral("00.000-0"));
    QTest::keyClicks(campo, "1x");  // x refused
    QCOMPARE(exibido(), QStringLiteral("1_.___-_"));
    QTest::keyClicks(campo, ".");   // the next separator: the caret moves past it
    QTest::keyClicks(campo, "234-5");
    QCOMPARE(campo->Text(), QStringLiteral("1 .234-5"));
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->Text(), QStringLiteral("1 .234- "));
    QTest::keyClick(campo, Qt::Key_Home);
    QTest::keyClick(campo, Qt::Key_Delete);
    QCOMPARE(campo->Text(), QStringLiteral("  .234- "));
    campo->selectAll();
    QTest::keyClicks(campo, "9");
    QCOMPARE(campo->Text(), QStringLiteral("9 .   - "));
    QVERIFY(campo->Modified());
    // A new mask re-flows the digits from the left and counts as unchanged.
    campo->setEditMask(QStringLiteral("0000"));
    QCOMPARE(exibido(), QStringLiteral("9___"));
    QVERIFY(!campo->Modified());
    // Keys the mask does not know leave the text alone.
    QTest::keyClick(campo, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(exibido(), QStringLiteral("9___"));
    campo->setEditMask(QString());  // unmasked: a plain field
    QCOMPARE(campo->Text(), QStringLiteral("9"));
    QTest::keyClicks(campo, "ab");
    QCOMPARE(campo->Text(), QStringLiteral("9ab"));
  }

  void separadorDaData_data() {
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("separador");
    QTest::newRow("C") << "%m/%d/%y" << "/";
    QTest::newRow("pt_BR") << "%d/%m/%Y" << "/";
    QTest::newRow("de_DE") << "%d.%m.%Y" << ".";
    QTest::newRow("ISO") << "%Y-%m-%d" << "-";
    QTest::newRow("modificadores") << "%Ey.%Om.%Od" << ".";
    QTest::newRow("nenhum") << "%x" << "/";
  }
  void separadorDaData() {
    QFETCH(QString, formato);
    QFETCH(QString, separador);
    QCOMPARE(QString(QChar(Separador_Do_Formato(formato.toLatin1().constData()))), separador);
  }

  // Thousands of random keys and clicks: nothing crashes, every box is
  // answered, the field always has a mask the window can give it, and the
  // component never keeps a judged number.
  void aoAcaso() {
    std::set<QString> mascaras = {QStringLiteral("0000"), QString()};
    for (std::string_view uf : ckie::Estados) mascaras.insert(QString::fromLatin1(ckie::Mascara(uf).data()));
    std::mt19937 aleatorio(20261222);
    auto um_de = [&](auto... opcoes) {
      const std::array<std::common_type_t<decltype(opcoes)...>, sizeof...(opcoes)> a{opcoes...};
      return a[aleatorio() % a.size()];
    };
    const QString teclas = QStringLiteral("0123456789012345678901234567890123456789sSpPaAxXrRoO.-/ ");
    Caixas caixas;
    for (int passo = 0; passo < 3000; ++passo) {
      QWidget* foco = form->focusWidget() ? form->focusWidget() : form->MaskEdit1;
      switch (aleatorio() % 10) {
        case 0: case 1: case 2: case 3:
          QTest::keyClicks(foco, QString(teclas[static_cast<int>(aleatorio() % teclas.size())]));
          break;
        case 4: case 5:
          QTest::keyClick(foco, um_de(Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Return,
                                      Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Home, Qt::Key_End, Qt::Key_Left,
                                      Qt::Key_Right, Qt::Key_Up, Qt::Key_Down));
          break;
        case 6: case 7:
          clicar(um_de(static_cast<QWidget*>(form->MaskEdit1), form->Button1, form->Button1, form->ComboBox1,
                       form->Label1));
          break;
        case 8:  // some digits from the start of the field
          digitar(QString::number(aleatorio()).left(1 + aleatorio() % 10));
          break;
        case 9:
          if (aleatorio() % 4 == 0) escolher(QString::fromLatin1(ckie::Estados[aleatorio() % 27].data(), 2));
          break;
      }
      QCoreApplication::processEvents();  // a refusal comes from a queued call
      QVERIFY2(!QApplication::activeModalWidget(), qPrintable(QString::number(passo)));
      QVERIFY2(mascaras.count(form->MaskEdit1->EditMask()), qPrintable(form->MaskEdit1->EditMask()));
      const QString guardado = form->CKIE1->Inscricao();
      QVERIFY2(guardado.count(u'0') == guardado.size(), qPrintable(guardado));
    }
    // The walk went where it matters.
    int recusas = 0, veredictos = 0;
    for (const Caixa& c : caixas.vistas) (c.texto == recusa ? recusas : veredictos)++;
    QVERIFY(recusas > 10);
    QVERIFY(veredictos > 10);
  }
};

QTEST_MAIN(Janela)
#include "janela_test.moc"
