#include "TCampo_Mascarado.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

#include "TCKIE.h"
#include "separador_data.h"

namespace {

std::u16string u16(const QString& s) { return s.toStdU16String(); }
QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }

QString somente_digitos(const QString& s) {
  QString d;
  for (QChar c : s)
    if (c >= u'0' && c <= u'9') d += c;
  return d;
}

}  // namespace

TCampo_Mascarado::TCampo_Mascarado(QWidget* parent)
    : QLineEdit(parent), modelo_(Separador_Data()), guardado_(modelo_) {
  setDragEnabled(false);
  setAcceptDrops(false);
  // A click elsewhere reaches the window before Qt moves the focus; only
  // there can it be refused.
  qApp->installEventFilter(this);
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (modelo_.Vazia()) {
      alterado_ = true;
    } else if (QLineEdit::text() != qs(modelo_.Exibido())) {
      mostrar(static_cast<std::size_t>(cursorPosition()));  // an edit that bypassed the mask
    }
  });
}

QString TCampo_Mascarado::Mensagem_Recusa() {
  return QString::fromUtf16(TCampo_IE::Texto_Recusa.data(), static_cast<qsizetype>(TCampo_IE::Texto_Recusa.size()));
}

template <class Definir>
void TCampo_Mascarado::reformar(Definir definir) {
  // The model keeps the digits a shorter mask cannot show; a plain field
  // holds them all in its text.
  const std::u16string digitos = modelo_.Vazia() ? u16(somente_digitos(QLineEdit::text())) : modelo_.Digitos_Mantidos();
  definir();
  modelo_.Preencher(digitos);
  if (modelo_.Vazia())
    QLineEdit::setText(qs(digitos));
  else
    mostrar(modelo_.Proxima_Posicao(0));
  alterado_ = false;
  guardar();
}

void TCampo_Mascarado::setEditMask(const QString& mascara) {
  if (modelo_.Vazia() && mascara.isEmpty()) {  // a plain field stays as it is
    alterado_ = false;
    guardar();
    return;
  }
  reformar([&] { modelo_.Definir(u16(mascara)); });
}

bool TCampo_Mascarado::setEstado(const QString& uf, ckie::Regras regras) {
  if (TCampo_IE::Ler_Estado(u16(uf)) < 0) return false;
  reformar([&] { modelo_.Definir_Estado(u16(uf), regras); });
  return true;
}

QString TCampo_Mascarado::EditMask() const { return qs(modelo_.Mascara()); }

QString TCampo_Mascarado::Text() const { return modelo_.Vazia() ? QLineEdit::text() : qs(modelo_.Texto()); }

bool TCampo_Mascarado::Incompleta() const { return alterado_ && !modelo_.Vazia() && !modelo_.Completa(); }

void TCampo_Mascarado::mostrar(std::size_t cursor) {
  QLineEdit::setText(qs(modelo_.Exibido()));
  setCursorPosition(static_cast<int>(cursor));
}

void TCampo_Mascarado::guardar() {
  guardado_ = modelo_;
  guardado_livre_ = QLineEdit::text();
}

void TCampo_Mascarado::restaurar() {
  modelo_ = guardado_;
  if (modelo_.Vazia())
    QLineEdit::setText(guardado_livre_);
  else
    mostrar(modelo_.Proxima_Posicao(0));
  alterado_ = false;
}

bool TCampo_Mascarado::ValidateEdit() {
  if (!Incompleta()) return true;
  recusar();
  return false;
}

void TCampo_Mascarado::recusar() {
  QApplication::beep();
  const auto voltar = [this] {
    retomando_ = true;
    setFocus(Qt::OtherFocusReason);
    retomando_ = false;
  };
  voltar();
  const QString titulo = window()->windowTitle();
  TCKIE::Caixa(QMessageBox::Critical, titulo.isEmpty() ? QApplication::applicationDisplayName() : titulo,
               Mensagem_Recusa(), window());
  window()->activateWindow();
  voltar();
  if (const auto lacuna = modelo_.Primeira_Lacuna()) setCursorPosition(static_cast<int>(*lacuna));
}

bool TCampo_Mascarado::event(QEvent* e) {
  // Tab and Backtab move the focus before keyPressEvent sees them.
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if ((tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) && Incompleta()) {
      recusar();
      return true;
    }
  }
  return QLineEdit::event(e);
}

bool TCampo_Mascarado::eventFilter(QObject* alvo, QEvent* e) {
  const bool clique = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
  // The field is its window's focus even while another window is active: a
  // click that activates the window is refused as any other.
  if ((!clique && e->type() != QEvent::Wheel) || !Incompleta() || window()->focusWidget() != this ||
      QApplication::activeModalWidget())
    return false;
  if (!window()->windowHandle() || alvo != window()->windowHandle()) return false;
  // Stopped before Qt moves the focus, when the click or the wheel would take
  // it to another control; the event then has no effect at all.
  const QPoint ponto = static_cast<QSinglePointEvent*>(e)->position().toPoint();
  const Qt::FocusPolicy toma = clique ? Qt::ClickFocus : Qt::WheelFocus;
  QWidget* w = window()->childAt(ponto);
  while (w && (w->focusPolicy() & toma) != toma) w = w->parentWidget();
  if (!w || w == this) return false;
  QMetaObject::invokeMethod(this, &TCampo_Mascarado::recusar, Qt::QueuedConnection);
  return true;
}

void TCampo_Mascarado::focusInEvent(QFocusEvent* e) {
  // Coming back from a box, another window or a refusal is no new visit.
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason && !retomando_) guardar();
  QLineEdit::focusInEvent(e);
}

void TCampo_Mascarado::focusOutEvent(QFocusEvent* e) {
  // Any other road out (a shortcut, the program) is refused once it is taken:
  // the focus comes back with the box. The focus going to another window (a
  // box, the list's popup) is no road out.
  const QWidget* novo = QApplication::focusWidget();
  if (Incompleta() && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason &&
      (!novo || novo->window() == window()) && isVisible() && !QApplication::activeModalWidget())
    QMetaObject::invokeMethod(this, &TCampo_Mascarado::recusar, Qt::QueuedConnection);
  QLineEdit::focusOutEvent(e);
}

void TCampo_Mascarado::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    restaurar();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    ValidateEdit();
    return;
  }
  if (modelo_.Vazia()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  // Everything that would change the text goes through the mask.
  if (e->matches(QKeySequence::Paste)) {
    colar();
  } else if (e->matches(QKeySequence::Cut)) {
    copy();
    apagar(false);
  } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->matches(QKeySequence::DeleteStartOfWord) ||
             e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteEndOfLine)) {
    apagar(e->key() == Qt::Key_Backspace);
  } else if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
    // no history in a masked field
  } else if (!e->text().isEmpty() && e->text()[0].isPrint() &&
             !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    digitar(e->text());
  } else {
    QLineEdit::keyPressEvent(e);  // caret, selection, copy
  }
}

void TCampo_Mascarado::inputMethodEvent(QInputMethodEvent* e) {
  if (modelo_.Vazia()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  if (!e->commitString().isEmpty()) digitar(e->commitString());
  e->accept();
}

// Where an edit begins: the selection, or the caret.
void TCampo_Mascarado::editar(TCampo_IE::Edicao e) {
  if (e.recusou) {  // once, however much was refused
    QApplication::beep();
    emit inputRejected();
  }
  if (e.mudou) alterado_ = true;
  if (e.recusou && !e.mudou && QLineEdit::text() == qs(modelo_.Exibido())) return;  // nothing changed: the selection stays
  mostrar(e.cursor);
}

namespace {
struct Trecho {
  std::size_t de, ate;
};
Trecho trecho(const QLineEdit& campo) {
  if (!campo.hasSelectedText()) return {static_cast<std::size_t>(campo.cursorPosition()), static_cast<std::size_t>(campo.cursorPosition())};
  const auto de = static_cast<std::size_t>(campo.selectionStart());
  return {de, de + static_cast<std::size_t>(campo.selectedText().size())};
}
}  // namespace

void TCampo_Mascarado::digitar(const QString& texto) {
  const Trecho t = trecho(*this);
  editar(modelo_.Inserir(t.de, t.ate, u16(texto)));
}

void TCampo_Mascarado::apagar(bool antes) {
  const Trecho t = trecho(*this);
  editar(modelo_.Excluir(t.de, t.ate, antes));
}

void TCampo_Mascarado::colar() { colar(QApplication::clipboard()->text()); }

void TCampo_Mascarado::colar(const QString& texto) {
  const Trecho t = trecho(*this);
  editar(modelo_.Colar(t.de, t.ate, u16(texto)));
}

void TCampo_Mascarado::mouseReleaseEvent(QMouseEvent* e) {
  // The middle button pastes the selection on X11.
  if (!modelo_.Vazia() && e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    colar(QApplication::clipboard()->text(QClipboard::Selection));
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
  // A click past the first blank position: typing or pasting begins there.
  if (!modelo_.Vazia() && e->button() == Qt::LeftButton && !hasSelectedText())
    setCursorPosition(static_cast<int>(modelo_.Clicar(static_cast<std::size_t>(cursorPosition()))));
}

void TCampo_Mascarado::contextMenuEvent(QContextMenuEvent* e) {
  if (modelo_.Vazia()) {
    QLineEdit::contextMenuEvent(e);
    return;
  }
  QMenu menu(this);
  menu.addAction(QStringLiteral("Copiar"), this, &QLineEdit::copy)->setEnabled(hasSelectedText());
  menu.addAction(QStringLiteral("Colar"), this, qOverload<>(&TCampo_Mascarado::colar));
  menu.addAction(QStringLiteral("Selecionar tudo"), this, &QLineEdit::selectAll);
  menu.exec(e->globalPos());
}
