// What the window tests share: the window opened in a rule set, and the
// user's actions on it (clicks through the window, keys, picks from the open
// list, wheel notches, pastes), and a long random walk over all of them.
#pragma once

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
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

const QString recusa = QStringLiteral("Invalid input value.  Use escape key to abandon changes.");
const QString titulo = QStringLiteral("Validador de IE");

// What the field shows fits its mask: separators in place, a digit or "_"
// in each digit position.
inline bool cabe(const QString& exibido, const QString& mascara) {
  if (mascara.isEmpty()) return true;
  if (exibido.size() != mascara.size()) return false;
  for (qsizetype i = 0; i < mascara.size(); ++i) {
    const QChar m = mascara[i], c = exibido[i];
    if (m == u'0' ? !(c == u'_' || (c >= u'0' && c <= u'9')) : c != (m == u'/' ? QChar(Separador_Data()) : m))
      return false;
  }
  return true;
}

}  // namespace

class Com_Janela : public QObject {
 protected:
  TForm1* form = nullptr;

  void abrir(ckie::Regras regras) {
    delete form;
    form = new TForm1(regras);
    Form1 = form;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  void fechar() {
    delete form;
    form = nullptr;
  }

  // A click as the user makes it: through the window, so that a refusal can
  // stop it before Qt moves the focus.
  void clicar(QWidget* w) { clicar(w, w->rect().center()); }
  void clicar(QWidget* w, QPoint onde) { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form, onde)); }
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
  // Notches of the wheel (down when `passos` is positive) over `w`, as the
  // window system delivers them (spontaneous, as QTest sends its keys), so
  // that Qt gives the focus by wheel as it would.
  void rodar(QWidget* w, int passos = 1) {
    const QPointF local = w->mapTo(form, w->rect().center());
    for (int i = 0; i < std::abs(passos); ++i) {
      QWheelEvent e(local, form->mapToGlobal(local), QPoint(), QPoint(0, passos > 0 ? -120 : 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QSpontaneKeyEvent::setSpontaneous(&e);
      qApp->notify(form->windowHandle(), &e);
    }
  }
  void colar(QWidget* w, const QString& texto) {
    QApplication::clipboard()->setText(texto);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  }

  // Thousands of random keys, clicks, wheel notches and pastes: nothing
  // crashes, every box is answered, the field always has a mask the window
  // can give it and shows a text that fits it, a changed incomplete entry is
  // never checked, and the component never keeps a judged number.
  // `mascaras`: those the window can give its field.
  void passeio(int passos, std::uint32_t semente, const std::set<QString>& mascaras) {
    std::mt19937 aleatorio(semente);
    auto um_de = [&](auto... opcoes) {
      const std::array<std::common_type_t<decltype(opcoes)...>, sizeof...(opcoes)> a{opcoes...};
      return a[aleatorio() % a.size()];
    };
    const QString teclas = QStringLiteral("0123456789012345678901234567890123456789sSpPaAxXrRoO.-/ ");
    int incompletas_checadas = 0;
    Caixas caixas([&] {
      if (caixas.vistas.back().texto != recusa && form->MaskEdit1->Incompleta()) ++incompletas_checadas;
    });
    for (int passo = 0; passo < passos; ++passo) {
      QWidget* foco = form->focusWidget() ? form->focusWidget() : form->MaskEdit1;
      switch (aleatorio() % 12) {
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
        case 10:
          rodar(um_de(static_cast<QWidget*>(form->MaskEdit1), form->Button1, form->ComboBox1), um_de(-2, -1, 1, 2));
          break;
        case 11:
          colar(foco, um_de(exibido(), form->MaskEdit1->Text(), QString::number(aleatorio()),
                            QStringLiteral("18.1.001.0000004-9"), QStringLiteral("a1-b2_"), QString(2000, u'3')));
          break;
      }
      QCoreApplication::processEvents();  // a refusal comes from a queued call
      QVERIFY2(!QApplication::activeModalWidget(), qPrintable(QString::number(passo)));
      QVERIFY2(mascaras.count(form->MaskEdit1->EditMask()), qPrintable(form->MaskEdit1->EditMask()));
      QVERIFY2(cabe(exibido(), form->MaskEdit1->EditMask()), qPrintable(exibido() + u' ' + form->MaskEdit1->EditMask()));
      const QString guardado = form->CKIE1->Inscricao();
      QVERIFY2(guardado.count(u'0') == guardado.size(), qPrintable(guardado));
    }
    QCOMPARE(incompletas_checadas, 0);
    // The walk went where it matters.
    int recusas = 0, veredictos = 0;
    for (const Caixa& c : caixas.vistas) (c.texto == recusa ? recusas : veredictos)++;
    QVERIFY(recusas > 10);
    QVERIFY(veredictos > 10);
  }
};
