// Reads and answers the application's modal boxes while a test drives the
// window: a short timer notes each box's title (the widget's, and the one its
// platform window was given), text and icon, then closes it.
// Assert on `vistas` after the action returns, never inside the timer.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

struct Caixa {
  QString titulo, texto;
  QMessageBox::Icon icone;
  QString titulo_janela;
};

class Caixas {
 public:
  // `ao_ver` runs when a box appears, before it is closed (to look at the
  // state of things while it is open).
  explicit Caixas(std::function<void()> ao_ver = {}) : ao_ver_(std::move(ao_ver)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa || !caixa->isVisible()) return;
      vistas.push_back({caixa->windowTitle(), caixa->text(), caixa->icon(),
                        caixa->windowHandle() ? caixa->windowHandle()->title() : QString()});
      if (ao_ver_) ao_ver_();
      caixa->done(QMessageBox::Ok);
    });
    timer_.start(2);
  }
  std::vector<Caixa> vistas;

 private:
  QTimer timer_;
  std::function<void()> ao_ver_;
};
