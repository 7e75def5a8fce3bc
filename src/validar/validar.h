// The tool's window: an entry field shaped to the chosen state's layout, the
// list of the 27 states, and "Checar", wired to the validator component.
// In the rules in force (the default) the field takes every form of the
// state's numbers, chosen from the digits typed, and the list reads a state
// as people write it; in the classic rules it is the window as it always was.
#pragma once

#include <QWidget>

#include "CKIE.h"

class QLabel;
class QPushButton;
class TCampo_Mascarado;
class TCaixa_Combinada;
class TCKIE;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(ckie::Regras regras = ckie::Regras::vigentes, QWidget* parent = nullptr);

  TCampo_Mascarado* MaskEdit1;
  QPushButton* Button1;
  TCaixa_Combinada* ComboBox1;
  TCKIE* CKIE1;
  QLabel* Label1;
  QLabel* Label2;

  // Hands the entry and the state to CKIE1 and asks it for the verdict.
  void Button1Click(QObject* Sender);
  // Shapes the entry field for the state now shown in the list: in force,
  // its forms (a text that is no state leaves the field as it is); classic,
  // the mask CKIE1 gives.
  void Ativar(QObject* Sender);

 protected:
  void showEvent(QShowEvent* e) override;
};

extern TForm1* Form1;

// The application as validador-ie sets it up before creating its window:
// names, font, and the toolkit's own texts in Portuguese.
void Preparar_Aplicacao();
// Loads Qt's Portuguese texts (Debian's qt6-translations-l10n) when they are
// installed; true when loaded.
bool Traduzir_Qt();
