// TCKIE: the validator component for Qt programs. It holds one registration
// number (`Inscricao`) and one state code (`Estado`), gives a state's entry
// mask, and tells the user in a modal box whether the number is valid. Owned
// by its parent, like any QObject; the rules are the engine's (CKIE.h).
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#if defined(__GNUC__)
#pragma GCC visibility push(default)  // the library's interface
#endif

class TCKIE : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Inscricao READ Inscricao WRITE setInscricao)
  Q_PROPERTY(QString Estado READ Estado WRITE setEstado)

 public:
  explicit TCKIE(QObject* owner = nullptr) : QObject(owner) {}

  QString Inscricao() const { return DIE; }
  void setInscricao(const QString& x) { DIE = x; }
  QString Estado() const { return DUF; }
  void setEstado(const QString& x) { DUF = x; }

  // The entry mask of `Estado`; for one of the 27 codes (exactly) also puts
  // its zero template in `Inscricao`. Any other text gives the first four
  // characters of `Inscricao`, trimmed.
  Q_INVOKABLE QString Mascara_Inscricao(const QString& Estado);
  // Checks `Inscricao` for `Estado` and shows the verdict in a modal box; then
  // `Inscricao` holds the zero template of `Estado`, or nothing.
  Q_INVOKABLE void Validar();

  // A modal box over `dono`'s window with one OK button, as the verdicts are
  // shown: centred on the screen, as the platform's own boxes are, and never
  // with its button under the pointer, so that the second click of a
  // double-click that opened it does not close it. Qt adds the application's
  // display name, when one is set, to every title it hands the window
  // system; validador-ie sets none, so the captions are exactly these.
  static void Caixa(QMessageBox::Icon icone, const QString& titulo, const QString& texto, QWidget* dono);

  // The three verdicts, as the boxes show them.
  static const QString Texto_Valida, Texto_Invalida, Texto_Erro;
  static const QString Titulo_Valida, Titulo_Invalida, Titulo_Erro;

 private:
  bool Validar_Estado(const QString& numero, const QString& estado);

  QString DIE;  // the registration number, or a zero template
  QString DUF;  // the state code
};

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif
