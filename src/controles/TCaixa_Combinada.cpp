#include "TCaixa_Combinada.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

namespace {

// Qt's own interface for a combo box names it after its text on Linux; this
// one keeps the name and gives the text as the value, with the same children
// (the list, then the edit part) and actions.
class Caixa_Acessivel : public QAccessibleWidget {
 public:
  explicit Caixa_Acessivel(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? caixa()->currentText() : QAccessibleWidget::text(t);
  }
  int childCount() const override { return caixa()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int i) const override {
    QObject* filho = i == 0 ? static_cast<QObject*>(caixa()->view()) : i == 1 ? caixa()->lineEdit() : nullptr;
    return filho ? QAccessible::queryAccessibleInterface(filho) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* filho) const override {
    if (!filho) return -1;
    if (filho->object() == caixa()->view()) return 0;
    return caixa()->lineEdit() && filho->object() == caixa()->lineEdit() ? 1 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QLineEdit* edicao = caixa()->lineEdit();
    if (edicao && edicao->rect().contains(edicao->mapFromGlobal(QPoint(x, y)))) return child(1);
    return nullptr;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = caixa()->isEditable();
    s.expandable = true;
    s.expanded = caixa()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& acao) override {
    if (acao != showMenuAction() && acao != pressAction()) return QAccessibleWidget::doAction(acao);
    if (caixa()->view()->isVisible())
      caixa()->hidePopup();
    else
      caixa()->showPopup();
  }

 private:
  QComboBox* caixa() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* Acessivel(const QString& classe, QObject* objeto) {
  if (classe == QLatin1String(TCaixa_Combinada::staticMetaObject.className()) && objeto && objeto->isWidgetType())
    return new Caixa_Acessivel(static_cast<QWidget*>(objeto));
  return nullptr;
}

bool caractere(const QKeyEvent* e) {
  return !e->text().isEmpty() && e->text()[0].isPrint() &&
         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Keys that edit the text or move its caret: in the open list they reach the
// text, as with the list closed, instead of searching the list.
bool tecla_de_texto(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right:
      return true;
    default:
      return caractere(e);
  }
}

bool tecla_de_lista(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
      return !(e->modifiers() & Qt::AltModifier);  // Alt+arrows close the list
    default:
      return false;
  }
}

}  // namespace

TCaixa_Combinada::TCaixa_Combinada(QWidget* parent) : QComboBox(parent) {
  [[maybe_unused]] static const bool fabrica = (QAccessible::installFactory(Acessivel), true);  // once
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // completion of our own, which also selects
  setFocusPolicy(Qt::StrongFocus);  // not Qt's WheelFocus
  view()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, &TCaixa_Combinada::Selecionado);
  connect(lineEdit(), &QLineEdit::editingFinished, this, &TCaixa_Combinada::mostrar_item);
}

void TCaixa_Combinada::mostrar_item() {
  if (const int i = ler_ ? ler_(currentText()) : -1; i >= 0 && currentText() != itemText(i)) chegar(i, itemText(i));
}

bool TCaixa_Combinada::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo != view() || e->type() != QEvent::KeyPress) return QComboBox::eventFilter(alvo, e);
  auto* tecla = static_cast<QKeyEvent*>(e);
  // In the open list typing goes to the text and completes, and the arrow
  // keys pick, as they do with the list closed.
  if (tecla_de_texto(tecla) && lineEdit()) {
    // The first edit replaces the whole text, whether or not the platform
    // kept it highlighted when the list took the focus.
    const bool edita = tecla->key() != Qt::Key_Left && tecla->key() != Qt::Key_Right;
    if (std::exchange(recem_aberta_, false) && edita) lineEdit()->selectAll();
    keyPressEvent(tecla);
    return true;
  }
  recem_aberta_ = false;
  if (!tecla_de_lista(tecla)) return QComboBox::eventFilter(alvo, e);
  static_cast<QObject*>(view())->event(e);  // the list moves its highlight
  const int linha = view()->currentIndex().row();
  if (linha >= 0 && (linha != currentIndex() || currentText() != itemText(linha))) {
    setCurrentIndex(linha);
    emit Selecionado();
  }
  return true;
}

void TCaixa_Combinada::wheelEvent(QWheelEvent* e) {
  if (hasFocus())
    QComboBox::wheelEvent(e);
  else
    e->ignore();
}

void TCaixa_Combinada::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();  // neither an insertion nor a selection
    return;
  }
  QComboBox::keyPressEvent(e);
  if (caractere(e)) completar();
}

void TCaixa_Combinada::showPopup() {
  // As the system's lists do: the text highlighted, so that what is typed
  // into the open list replaces it.
  QComboBox::showPopup();
  if (lineEdit()) lineEdit()->selectAll();
  recem_aberta_ = true;
}

void TCaixa_Combinada::completar() {
  QLineEdit* edicao = lineEdit();
  const QString digitado = edicao->text();
  if (digitado.isEmpty()) return;
  for (int i = 0; i < count(); ++i) {
    const QString item = itemText(i);
    if (!item.startsWith(digitado, Qt::CaseInsensitive)) continue;
    chegar(i, digitado + item.mid(digitado.size()), static_cast<int>(digitado.size()));
    return;
  }
  // No item begins so: a name, a number, as read, the text as typed.
  if (const int i = ler_ ? ler_(digitado) : -1; i >= 0 && i != currentIndex()) chegar(i, digitado);
}

// Item `i` reached by typing: the text `texto`, highlighted from `marcado` on
// (-1: none); `Selecionado` if it is another item.
void TCaixa_Combinada::chegar(int i, const QString& texto, int marcado) {
  const bool mudou = i != currentIndex();
  if (mudou) {
    const QSignalBlocker bloqueio(this);
    setCurrentIndex(i);
  }
  lineEdit()->setText(texto);
  if (marcado >= 0) lineEdit()->setSelection(marcado, static_cast<int>(texto.size()) - marcado);
  if (view()->isVisible()) {  // the open list highlights the item reached
    const QModelIndex indice = model()->index(i, modelColumn(), rootModelIndex());
    view()->setCurrentIndex(indice);
    view()->scrollTo(indice);
  }
  if (mudou) emit Selecionado();
}
