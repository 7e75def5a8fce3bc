// Checks per second of the engine over a mixed workload.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "amostras.h"

namespace {

const std::vector<ckie::bench::Amostra>& carga() {
  static const auto a = ckie::bench::amostras(1 << 16, 2026);
  return a;
}

// The same numbers in runs of one state, as in a file sorted by state: the
// branch predictor then follows the rule of the run.
const std::vector<ckie::bench::Amostra>& carga_agrupada() {
  static const auto a = [] {
    auto v = carga();
    std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.uf < y.uf; });
    return v;
  }();
  return a;
}

void BM_Validar(benchmark::State& estado) {
  const auto& a = estado.range(0) ? carga_agrupada() : carga();
  std::size_t i = 0;
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(ckie::Validar(x.numero, x.uf));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}
BENCHMARK(BM_Validar)->ArgName("agrupado")->Arg(0)->Arg(1);

void BM_Analisar_E_Explicar(benchmark::State& estado) {
  const auto& a = carga();
  std::size_t i = 0;
  char motivo[256];
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(ckie::Explicar(ckie::Analisar(x.numero, x.uf), motivo, sizeof motivo));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}
BENCHMARK(BM_Analisar_E_Explicar);

}  // namespace

BENCHMARK_MAIN();
