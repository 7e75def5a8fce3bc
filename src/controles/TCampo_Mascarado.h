// A single-line entry field shaped by an edit mask (see TMascara): "_" in
// blank digit positions, digits only, and a changed entry with a blank
// position refused when the focus would leave it (by key, click, wheel or
// program) or Enter is pressed. Escape brings back the text it held when it
// last got the focus or was last set. A paste is typed in: the field's own
// text as it is, any other text as its digits; what does not fit is dropped
// with one beep. An empty mask leaves it a plain field.
#pragma once

#include <QLineEdit>

#include "TMascara.h"

class TCampo_Mascarado : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCampo_Mascarado(QWidget* parent = nullptr);

  // A new mask re-flows the digits and counts as set by the program.
  void setEditMask(const QString& mascara);
  QString EditMask() const;
  // Separators, digits, and a space for each blank digit position.
  QString Text() const;
  // Changed by the user since the program last set it.
  bool Modified() const { return alterado_; }
  // Changed, with a digit position still blank: leaving would be refused.
  bool Incompleta() const;
  // Refuses an incomplete entry: beep, error box (captioned with the
  // window's title), focus and caret at the first blank. True when the entry
  // may be left.
  bool ValidateEdit();

  static QString Mensagem_Recusa();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void digitar(const QString& texto, bool colando = false);
  void apagar(bool antes);
  void colar();
  void colar(const QString& texto);
  void mostrar(std::size_t cursor);
  void guardar();
  void restaurar();
  void recusar();

  TMascara modelo_;
  TMascara guardado_;
  QString guardado_livre_;  // the text kept for Escape when unmasked
  bool alterado_ = false;
  bool retomando_ = false;  // taking the focus back after a refusal: no new visit
};
