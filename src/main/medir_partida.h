// Start-up measurement, for bench/partida.sh: when VALIDADOR_IE_PARTIDA holds
// the launch time (nanoseconds, CLOCK_REALTIME), the first paint of `janela`
// prints "<milliseconds since launch> <peak resident KiB>" and ends the program.
#pragma once

#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

inline void Medir_Partida(QWidget& janela) {
  const char* inicio = std::getenv("VALIDADOR_IE_PARTIDA");
  if (!inicio) return;
  struct Primeira_Pintura : QObject {
    long long inicio_ns;
    explicit Primeira_Pintura(long long ns, QObject* dono) : QObject(dono), inicio_ns(ns) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint)
        QTimer::singleShot(0, this, [this] {  // once the paint is done
          const auto agora = std::chrono::system_clock::now().time_since_epoch();
          rusage uso{};
          getrusage(RUSAGE_SELF, &uso);
          std::printf("%.1f %ld\n", (std::chrono::nanoseconds(agora).count() - inicio_ns) / 1e6, uso.ru_maxrss);
          std::fflush(stdout);
          QApplication::exit(0);
        });
      return false;
    }
  };
  janela.installEventFilter(new Primeira_Pintura(std::atoll(inicio), &janela));
}
