// A single-line entry field over the model TCampo_IE: one edit mask, or the
// forms of a state's numbers, chosen from what is typed; "_" in blank digit
// positions, digits only, and a changed entry with a blank position refused
// when the focus would leave it (by key, click, wheel or program) or Enter
// is pressed. Escape brings back the text it held when it last got the
// focus or was last set. A paste goes in whole (the field's own text as it
// is, any other text as its digits) or, when its digits do not fit, not at
// all, with a beep; a click past the first blank position puts the caret
// there. An empty mask leaves it a plain field.
#pragma once

#include <QLineEdit>

#include "CKIE.h"
#include "TCampo_IE.h"

class TCampo_Mascarado : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCampo_Mascarado(QWidget* parent = nullptr);

  // A new mask re-flows the digits and counts as set by the program.
  void setEditMask(const QString& mascara);
  // The forms of the state `uf` (as people write it) in `regras`, in the
  // same way; false for a text that is no state, the field unchanged.
  bool setEstado(const QString& uf, ckie::Regras regras);
  // The mask of the form shown.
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
  template <class Definir>
  void reformar(Definir definir);
  void editar(TCampo_IE::Edicao e);
  void digitar(const QString& texto);
  void apagar(bool antes);
  void colar();
  void colar(const QString& texto);
  void mostrar(std::size_t cursor);
  void guardar();
  void restaurar();
  void recusar();

  TCampo_IE modelo_;
  TCampo_IE guardado_;
  QString guardado_livre_;  // the text kept for Escape when unmasked
  bool alterado_ = false;
  bool retomando_ = false;  // taking the focus back after a refusal: no new visit
};
