// An editable drop-down list that completes as one types: the typed text,
// then the rest of the first item it begins (letter case ignored), that rest
// highlighted and the typed case kept ("s" gives "sC"). `Selecionado` is
// emitted whenever an item is picked, reached with the arrow keys, or reached
// by typing; typing never adds an item.
#pragma once

#include <QComboBox>

class TCaixa_Combinada : public QComboBox {
  Q_OBJECT

 public:
  explicit TCaixa_Combinada(QWidget* parent = nullptr);

 signals:
  void Selecionado();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void completar();
};
