// TCKIE: the validator component for Qt programs. It holds one registration
// number (`Inscricao`) and one state (`Estado`), gives a state's entry mask,
// and tells the user in a modal box whether the number is valid. Owned by its
// parent, like any QObject; the rules are the engine's (CKIE.h), those in
// force today unless `Regras` asks for the classic ones.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include "CKIE.h"

#if defined(__GNUC__)
#pragma GCC visibility push(default)  // the library's interface
#endif

class TCKIE : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Inscricao READ Inscricao WRITE setInscricao)
  Q_PROPERTY(QString Estado READ Estado WRITE setEstado)
  Q_PROPERTY(Conjunto_Regras Regras READ Regras WRITE setRegras)

 public:
  // The rules `Validar` and `Mascara_Inscricao` apply (ckie::Regras): those
  // in force today, the default, or the classic ones. By name too:
  // setProperty("Regras", "classicas").
  enum class Conjunto_Regras : std::uint8_t {
    classicas = static_cast<std::uint8_t>(ckie::Regras::classicas),
    vigentes = static_cast<std::uint8_t>(ckie::Regras::vigentes),
  };
  Q_ENUM(Conjunto_Regras)

  explicit TCKIE(QObject* owner = nullptr) : QObject(owner) {}

  QString Inscricao() const { return DIE; }
  void setInscricao(const QString& x) { DIE = x; }
  QString Estado() const { return DUF; }
  void setEstado(const QString& x) { DUF = x; }
  Conjunto_Regras Regras() const { return DRegras; }
  void setRegras(Conjunto_Regras x) { DRegras = x; }
  void setRegras(ckie::Regras x) { DRegras = static_cast<Conjunto_Regras>(x); }

  // The entry mask of `Estado`, and its zero template into `Inscricao`.
  // In force: the state as people write it ("PE", "pernambuco", "26"), the
  // mask of the form its numbers take today, the first of the rules'
  // ("0000000-00" for PE, which still reads its older 14-digit numbers; see
  // ckie::Formatos_De for all of them); a text that is no state gives the
  // empty mask and leaves `Inscricao` alone.
  // Classic: one of the 27 codes, exactly, its one layout; any other text
  // gives the first four characters of `Inscricao`, trimmed.
  Q_INVOKABLE QString Mascara_Inscricao(const QString& Estado);
  // Checks `Inscricao` for `Estado` and shows the verdict in a modal box:
  // "IE Verdadeira", "IE Falsa", or "Erro" for nothing to check. Then
  // `Inscricao` holds the zero template of `Estado`, or nothing.
  // In force: the engine's verdict (ckie::Analisar), an unknown state, a
  // number without digits, an empty one or the exempt word giving "Erro";
  // `Estado` becomes the code of the state read ("São Paulo" gives "SP").
  // Classic: the digits of `Inscricao` alone, an unknown code "IE Falsa",
  // `Estado` upper-cased when a rule ran.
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
  QString DIE;  // the registration number, or a zero template
  QString DUF;  // the state code
  Conjunto_Regras DRegras = Conjunto_Regras::vigentes;
};

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif
