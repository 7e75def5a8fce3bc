// The window of the classic rules on its real widgets: typing, clicks
// through the window, and the real message boxes.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>

#include "janela.h"

namespace {
const QString vazio_PE = QStringLiteral("__._.___._______-_");
}  // namespace

// The window of the classic rules (validador-ie --regras classicas).
class Janela : public Com_Janela {
  Q_OBJECT

  using Com_Janela::colar;  // beside the test of that name

 private slots:
  void initTestCase() { Preparar_Aplicacao(); }

  void init() { abrir(ckie::Regras::classicas); }
  void cleanup() { fechar(); }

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
      QCOMPARE(caixas.vistas[0].titulo, titulo);
      QCOMPARE(caixas.vistas[0].titulo_janela, titulo);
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

  // The wheel over the list does nothing while the list lacks the focus, and
  // gives it no focus; with the focus it steps through the states.
  void rodaSobreALista_data() {
    QTest::addColumn<QString>("digitado");
    QTest::newRow("entrada incompleta") << "12345";
    QTest::newRow("nada digitado") << "";
  }
  void rodaSobreALista() {
    QFETCH(QString, digitado);
    if (!digitado.isEmpty()) digitar(digitado);
    const QString antes = exibido();
    QSignalSpy ativar(form->ComboBox1, &TCaixa_Combinada::Selecionado);
    Caixas caixas;
    rodar(form->ComboBox1);
    QCoreApplication::processEvents();
    QVERIFY(caixas.vistas.empty());
    QCOMPARE(form->focusWidget(), form->MaskEdit1);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PE"));
    QCOMPARE(ativar.count(), 0);
    QCOMPARE(exibido(), antes);
    QCOMPARE(form->MaskEdit1->Modified(), !digitado.isEmpty());
  }
  void rodaNaListaComFoco() {
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QVERIFY(form->ComboBox1->hasFocus());
    rodar(form->ComboBox1);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PI"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000000000"));
    rodar(form->ComboBox1, -2);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PR"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00000000-00"));
  }

  // Every other road out of a changed, incomplete entry is refused too: a
  // control that takes the focus by wheel, a shortcut, the program.
  void outrasSaidasRecusadas_data() {
    QTest::addColumn<int>("saida");  // 0: wheel over a wheel-focus control, 1: shortcut, 2: program, 3: clearFocus
    QTest::newRow("roda") << 0;
    QTest::newRow("atalho") << 1;
    QTest::newRow("programa") << 2;
    QTest::newRow("sem foco") << 3;
  }
  void outrasSaidasRecusadas() {
    QFETCH(int, saida);
    auto* roda = new QSpinBox(form);  // a control of the kind the wheel focuses
    roda->setFocusPolicy(Qt::WheelFocus);
    roda->setGeometry(8, 46, 60, 14);
    roda->show();
    digitar("12345");
    Caixas caixas;
    switch (saida) {
      case 0: rodar(roda, -1); break;
      case 1: form->ComboBox1->setFocus(Qt::ShortcutFocusReason); break;
      case 2: form->Button1->setFocus(); break;
      case 3: form->MaskEdit1->clearFocus(); break;
    }
    QTRY_COMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].texto, recusa);
    QTRY_COMPARE(form->focusWidget(), form->MaskEdit1);
    QCOMPARE(roda->value(), 0);  // the wheel had no effect
    QCOMPARE(form->MaskEdit1->cursorPosition(), 7);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Escape);  // the visit's text is still the one to go back to
    QCOMPARE(exibido(), vazio_PE);
  }

  // Separators typed where the caret already skipped them keep the layout;
  // typed elsewhere they still skip the blanks before the next one.
  void separadoresDigitados_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("campo");
    QTest::newRow("PE com separadores") << "PE" << "18.1.001.0000004-9" << "18.1.001.0000004-9";
    QTest::newRow("PE só dígitos") << "PE" << "18100100000049" << "18.1.001.0000004-9";
    QTest::newRow("PE, ponto duas vezes") << "PE" << "18..1" << "18._.1__._______-_";
    QTest::newRow("PE, ponto que pula") << "PE" << "1.2" << "1_.2.___._______-_";
    QTest::newRow("SE com hífen") << "SE" << "12345678-9" << "12345678-9";
    QTest::newRow("AC com barra") << "AC" << "07.229.710/282-36" << "07.229.710/282-36";
  }
  void separadoresDigitados() {
    QFETCH(QString, uf);
    QFETCH(QString, digitado);
    QFETCH(QString, campo);
    if (uf != QStringLiteral("PE")) escolher(uf);
    digitar(digitado);
    QCOMPARE(exibido(), campo);
  }

  // A paste is typed in: the field's own text, with its separators and
  // blanks, comes back as it was; one whose digits do not fit is refused
  // whole, with one beep.
  void colar_data() {
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("bipes");
    QTest::newRow("como exibido") << "12.3.45_._______-_" << "12.3.45_._______-_" << 0;
    QTest::newRow("como o texto") << "12.3.45 .       - " << "12.3.45_._______-_" << 0;
    QTest::newRow("formatado") << "18.1.001.0000004-9" << "18.1.001.0000004-9" << 0;
    QTest::newRow("dígitos") << "18100100000049" << "18.1.001.0000004-9" << 0;
    // Any other text gives its digits: blanks, parentheses, words only separate them.
    QTest::newRow("letras no meio") << "18a1" << "18.1.___._______-_" << 0;
    // More digits than the field holds: refused whole, never cut to fit.
    QTest::newRow("um milhão de dígitos") << QString(1'000'000, u'7') << vazio_PE << 1;
    QTest::newRow("quinze dígitos") << "181001000000491" << vazio_PE << 1;
    QTest::newRow("branco à frente") << " 80.8.471.9046392-7" << "80.8.471.9046392-7" << 0;
    QTest::newRow("branco atrás") << "80.8.471.9046392-7 " << "80.8.471.9046392-7" << 0;
    QTest::newRow("brancos no meio") << "80 8 471 9046392 7" << "80.8.471.9046392-7" << 0;
    QTest::newRow("parênteses") << "(80) 8-471-9046392-7" << "80.8.471.9046392-7" << 0;
    QTest::newRow("com palavra") << "IE: 80.8.471.9046392-7" << "80.8.471.9046392-7" << 0;
    QTest::newRow("de outro estado") << "702.046.574.769" << "70.2.046.574769_-_" << 0;
    QTest::newRow("sem dígitos") << "IE:" << vazio_PE << 1;
  }
  void colar() {
    QFETCH(QString, colado);
    QFETCH(QString, campo);
    QFETCH(int, bipes);
    clicar(form->MaskEdit1);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Home);
    QSignalSpy bipe(form->MaskEdit1, &QLineEdit::inputRejected);
    colar(form->MaskEdit1, colado);
    QCOMPARE(exibido(), campo);
    QCOMPARE(bipe.count(), bipes);
    QCOMPARE(form->MaskEdit1->Modified(), campo != vazio_PE);
  }
  // A paste over the whole selection of SP's field, as a clerk pastes a
  // spreadsheet's cell: the number validates.
  void colarDaPlanilha_data() {
    QTest::addColumn<QString>("colado");
    QTest::newRow("branco à frente") << " 702.046.574.769";
    QTest::newRow("brancos") << "702 046 574 769";
    QTest::newRow("parênteses") << "(702) 046-574-769";
    QTest::newRow("com palavra") << "IE: 702.046.574.769";
    QTest::newRow("tabulação e quebra de linha") << "\t702.046.574.769\r\n";
  }
  void colarDaPlanilha() {
    QFETCH(QString, colado);
    QCOMPARE(ckie::Validar("702.046.574.769", "SP"), ckie::Veredito::valida);
    escolher(QStringLiteral("SP"));
    digitar("1234");
    QTest::keyClick(form->MaskEdit1, Qt::Key_A, Qt::ControlModifier);
    colar(form->MaskEdit1, colado);
    QCOMPARE(exibido(), QStringLiteral("702.046.574.769"));
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].texto, QStringLiteral("A IE fornecida foi validada."));
  }
  void colarOProprioTexto() {
    digitar("12345");
    QTest::keyClick(form->MaskEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->MaskEdit1, Qt::Key_C, Qt::ControlModifier);
    const QString copiado = QApplication::clipboard()->text();
    QCOMPARE(copiado, QStringLiteral("12.3.45_._______-_"));
    escolher(QStringLiteral("SE"));  // the field now holds other text
    escolher(QStringLiteral("PE"));
    digitar("99999999999999");
    QTest::keyClick(form->MaskEdit1, Qt::Key_A, Qt::ControlModifier);
    colar(form->MaskEdit1, copiado);  // over the whole selection
    QCOMPARE(exibido(), copiado);
  }

  // Enter presses the focused button, as Space does.
  void teclaNoBotao_data() {
    QTest::addColumn<int>("tecla");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter do teclado numérico") << int(Qt::Key_Enter);
    QTest::newRow("Espaço") << int(Qt::Key_Space);
  }
  void teclaNoBotao() {
    QFETCH(int, tecla);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);
    QVERIFY(form->Button1->hasFocus());
    Caixas caixas;
    QTest::keyClick(form->Button1, Qt::Key(tecla));
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].titulo, QStringLiteral("Erro"));
  }

  // In the open list the arrow keys pick, as with the list closed.
  void setasNaListaAberta() {
    QSignalSpy ativar(form->ComboBox1, &TCaixa_Combinada::Selecionado);
    form->ComboBox1->showPopup();
    QAbstractItemView* lista = form->ComboBox1->view();
    QTRY_VERIFY(lista->isVisible());
    QTest::keyClick(lista, Qt::Key_Down);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PI"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("000000000"));
    QTest::keyClick(lista, Qt::Key_Up);
    QTest::keyClick(lista, Qt::Key_Up);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PR"));
    QCOMPARE(form->MaskEdit1->EditMask(), QStringLiteral("00000000-00"));
    QCOMPARE(ativar.count(), 3);
    QVERIFY(lista->isVisible());  // still open
    QTest::keyClick(lista, Qt::Key_Return);
    QTRY_VERIFY(!lista->isVisible());
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("PR"));
  }

  // Typing into the open list is typing into the list: each character goes
  // to the text, which completes and re-shapes the field; the list stays
  // open with the item reached highlighted, and Enter picks it.
  void digitarNaListaAberta_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("mascara");
    QTest::newRow("s") << "s" << "sC" << 23 << "0000";
    QTest::newRow("S") << "S" << "SC" << 23 << "000.000.000";
    QTest::newRow("ro") << "ro" << "ro" << 21 << "0000";
    QTest::newRow("RO") << "RO" << "RO" << 21 << "000.00000-0";
    QTest::newRow("se, apagado, p") << "se\bp" << "sp" << 24 << "0000";
  }
  void digitarNaListaAberta() {
    QFETCH(QString, digitado);
    QFETCH(QString, texto);
    QFETCH(int, item);
    QFETCH(QString, mascara);
    // The arrow, at the list's right end, opens it.
    const QPoint seta(form->ComboBox1->width() - 4, form->ComboBox1->height() / 2);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->ComboBox1->mapTo(form, seta));
    QAbstractItemView* lista = form->ComboBox1->view();
    QTRY_VERIFY(lista->isVisible());
    for (const QChar c : digitado) {
      if (c == u'\b')
        QTest::keyClick(lista, Qt::Key_Backspace);
      else
        QTest::keyClicks(lista, QString(c));
    }
    QCOMPARE(form->ComboBox1->currentText(), texto);
    QCOMPARE(form->ComboBox1->currentIndex(), item);
    QCOMPARE(form->MaskEdit1->EditMask(), mascara);
    QVERIFY(lista->isVisible());
    QCOMPARE(lista->currentIndex().row(), item);
    QTest::keyClick(lista, Qt::Key_Return);
    QTRY_VERIFY(!lista->isVisible());
    const QString uf = form->ComboBox1->itemText(item);
    QCOMPARE(form->ComboBox1->currentText(), uf);
    QCOMPARE(form->MaskEdit1->EditMask(), QString::fromLatin1(ckie::Mascara(uf.toStdString()).data()));
    QCOMPARE(form->ComboBox1->count(), 27);
  }

  // The digits typed survive a walk through states with fewer positions, and
  // each state shows those that fit; an edit on the way keeps what it shows.
  void digitosAtravesDeEstadosMenores() {
    digitar("18100100000049");
    QTest::keyClick(form->MaskEdit1, Qt::Key_Tab);
    QTest::keyClick(form->Button1, Qt::Key_Tab);
    QVERIFY(form->ComboBox1->hasFocus());
    const QStringList caminho = {"PI", "RJ", "PI", "PE"};
    const QStringList vistos = {"181001000", "18.100.10-0", "181001000", "18.1.001.0000004-9"};
    for (int i = 0; i < caminho.size(); ++i) {
      QTest::keyClick(form->ComboBox1, i < 2 ? Qt::Key_Down : Qt::Key_Up);
      QCOMPARE(form->ComboBox1->currentText(), caminho[i]);
      QCOMPARE(exibido(), vistos[i]);
      QVERIFY(!form->MaskEdit1->Modified());
    }
    Caixas caixas;
    checar();
    QCOMPARE(caixas.vistas.size(), size_t{1});
    QCOMPARE(caixas.vistas[0].texto, QStringLiteral("A IE fornecida foi validada."));

    // Edited in RJ's eight positions, the entry is what RJ shows.
    escolher(QStringLiteral("RJ"));
    clicar(form->MaskEdit1);
    QTest::keyClick(form->MaskEdit1, Qt::Key_End);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QTest::keyClicks(form->MaskEdit1, "7");
    escolher(QStringLiteral("PE"));
    QCOMPARE(exibido(), QStringLiteral("18.1.001.07_____-_"));
  }

  // The boxes open centred on the screen, modal over the window, and never
  // with their button under the pointer that opened them: not even when
  // "Checar" sits just where the centred box's button would be.
  void caixaLongeDoPonteiro_data() {
    QTest::addColumn<bool>("incompleta");
    QTest::newRow("veredito") << false;
    QTest::newRow("recusa") << true;
  }
  void caixaLongeDoPonteiro() {
    QFETCH(bool, incompleta);
    if (incompleta) QTest::keyClicks(form->MaskEdit1, "12345");
    const QRect tela = form->screen()->availableGeometry();
    struct Vista {
      bool sob_o_ponteiro = true, modal = false, centrada = false;
      QPoint botao;  // the centre of its button
    };
    auto abrir = [&] {
      const QPoint ponteiro = form->Button1->mapToGlobal(form->Button1->rect().center());
      QCursor::setPos(ponteiro);
      Vista v;
      Caixas caixas([&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const QAbstractButton* ok = caixa->buttons().value(0);
        v.botao = ok->mapToGlobal(ok->rect().center());
        v.sob_o_ponteiro = ok->rect().contains(ok->mapFromGlobal(ponteiro));
        v.modal = caixa->isModal() && caixa->parentWidget() == form &&
                  caixa->windowHandle()->transientParent() == form->windowHandle();
        v.centrada = (caixa->frameGeometry().center() - tela.center()).manhattanLength() <= 1;
      });
      checar();
      [&] { QTRY_COMPARE(caixas.vistas.size(), size_t{1}); }();
      return v;
    };
    const Vista livre = abrir();
    QVERIFY(!livre.sob_o_ponteiro);
    QVERIFY(livre.modal);
    QVERIFY(livre.centrada);
    // "Checar" moved under where that button was.
    const QPoint checar_antes = form->Button1->mapToGlobal(form->Button1->rect().center());
    form->move(form->pos() + livre.botao - checar_antes);
    QTRY_COMPARE(form->Button1->mapToGlobal(form->Button1->rect().center()), livre.botao);
    const Vista sob = abrir();
    QVERIFY(!sob.sob_o_ponteiro);
    QVERIFY(sob.modal);
    QVERIFY(!sob.centrada);  // moved off the centre only to clear the pointer
  }

  // Qt's own texts (the edit part's context menu) are Portuguese, as ours are.
  void menuDeContextoEmPortugues() {
    QLineEdit* edicao = form->ComboBox1->lineEdit();
    QContextMenuEvent e(QContextMenuEvent::Mouse, edicao->rect().center(), edicao->mapToGlobal(edicao->rect().center()));
    QCoreApplication::sendEvent(edicao, &e);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList textos;
    for (const QAction* a : menu->actions())
      if (!a->isSeparator()) textos << a->text().section(u'\t', 0, 0);  // without the shortcut
    menu->close();
    QVERIFY2(textos.contains(QStringLiteral("&Desfazer")), qPrintable(textos.join(u',')));
    QVERIFY2(textos.contains(QStringLiteral("C&olar")), qPrintable(textos.join(u',')));
  }

  // What assistive tools read: the window a frame, the list and its edit
  // part named after their label, the state as the list's value.
  void acessibilidade() {
    QAccessibleInterface* janela = QAccessible::queryAccessibleInterface(form);
    QCOMPARE(janela->role(), QAccessible::Window);
    QCOMPARE(janela->text(QAccessible::Name), titulo);
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(form->ComboBox1);
    QCOMPARE(lista->role(), QAccessible::ComboBox);
    QCOMPARE(lista->text(QAccessible::Name), QStringLiteral("Estado"));
    QCOMPARE(lista->text(QAccessible::Value), QStringLiteral("PE"));
    QCOMPARE(lista->childCount(), 2);
    QAccessibleInterface* edicao = lista->child(1);
    QCOMPARE(edicao->object(), form->ComboBox1->lineEdit());
    QCOMPARE(edicao->text(QAccessible::Name), QStringLiteral("Estado"));
    QCOMPARE(lista->indexOfChild(edicao), 1);
    QCOMPARE(lista->child(0)->object(), form->ComboBox1->view());
    QVERIFY(lista->state().editable);
    QVERIFY(lista->state().collapsed);
    escolher(QStringLiteral("SP"));
    QCOMPARE(lista->text(QAccessible::Name), QStringLiteral("Estado"));
    QCOMPARE(lista->text(QAccessible::Value), QStringLiteral("SP"));
  }

  void aoAcaso() {
    std::set<QString> mascaras = {QStringLiteral("0000"), QString()};
    for (std::string_view uf : ckie::Estados) mascaras.insert(QString::fromLatin1(ckie::Mascara(uf).data()));
    passeio(3000, 20261222, mascaras);
  }
};

QTEST_MAIN(Janela)
#include "janela_test.moc"
