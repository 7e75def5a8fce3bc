// An editable drop-down list that completes as one types: the typed text,
// then the rest of the first item it begins (letter case ignored), that rest
// highlighted and the typed case kept ("s" gives "sC"). `Selecionado` is
// emitted whenever an item is picked, reached with the arrow keys, or reached
// by typing, the list open or closed; typing never adds an item. Opening the
// list highlights the text, so that typing replaces it. It takes
// the focus by click or Tab, not by the wheel, and the wheel changes nothing
// while it lacks the focus. Its accessible name is its own (or its label's),
// never its current text, which is its value.
//
// Given a reading (`Ler_Com`), it also picks the item a text that begins
// none names ("pernambuco", "35" read as PE and SP), and shows that item's
// own text when the focus leaves it.
#pragma once

#include <QComboBox>
#include <functional>

class TCaixa_Combinada : public QComboBox {
  Q_OBJECT

 public:
  explicit TCaixa_Combinada(QWidget* parent = nullptr);

  void showPopup() override;
  // The item that a text names, or -1.
  void Ler_Com(std::function<int(const QString&)> ler) { ler_ = std::move(ler); }

 signals:
  void Selecionado();

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void completar();
  void chegar(int i, const QString& texto, int marcado = -1);
  void mostrar_item();

  bool recem_aberta_ = false;  // the list opened, nothing typed into it yet
  std::function<int(const QString&)> ler_;
};
