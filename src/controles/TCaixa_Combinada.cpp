#include "TCaixa_Combinada.h"

#include <QKeyEvent>
#include <QLineEdit>

TCaixa_Combinada::TCaixa_Combinada(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // completion of our own, which also selects
  connect(this, &QComboBox::activated, this, &TCaixa_Combinada::Selecionado);
}

void TCaixa_Combinada::keyPressEvent(QKeyEvent* e) {
  const bool caractere = !e->text().isEmpty() && e->text()[0].isPrint() &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();  // neither an insertion nor a selection
    return;
  }
  QComboBox::keyPressEvent(e);
  if (caractere) completar();
}

void TCaixa_Combinada::completar() {
  QLineEdit* edicao = lineEdit();
  const QString digitado = edicao->text();
  if (digitado.isEmpty()) return;
  for (int i = 0; i < count(); ++i) {
    const QString item = itemText(i);
    if (!item.startsWith(digitado, Qt::CaseInsensitive)) continue;
    const bool mudou = i != currentIndex();
    if (mudou) {
      const QSignalBlocker bloqueio(this);
      setCurrentIndex(i);
    }
    edicao->setText(digitado + item.mid(digitado.size()));
    edicao->setSelection(static_cast<int>(digitado.size()), static_cast<int>(item.size() - digitado.size()));
    if (mudou) emit Selecionado();
    return;
  }
}
