// The C interface against the C++ one on the same mixed workload: what the
// NUL-terminated texts (a strlen each) and the checks of the arguments cost.
#include <benchmark/benchmark.h>

#include "amostras.h"
#include "ckie_c.h"

namespace {

const std::vector<ckie::bench::Amostra>& carga() {
  static const auto a = ckie::bench::amostras(1 << 16, 2026);
  return a;
}

void BM_Cpp_Validar(benchmark::State& estado) {
  const auto& a = carga();
  std::size_t i = 0;
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(ckie::Validar(x.numero, x.uf));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}
BENCHMARK(BM_Cpp_Validar);

void BM_C_Validar(benchmark::State& estado) {
  const auto& a = carga();
  std::size_t i = 0;
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(ckie_validar(x.numero.c_str(), x.uf.c_str(), CKIE_CLASSICAS));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}
BENCHMARK(BM_C_Validar);

void BM_C_Explicar(benchmark::State& estado) {
  const auto& a = carga();
  std::size_t i = 0;
  char motivo[256];
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(ckie_explicar(x.numero.c_str(), x.uf.c_str(), CKIE_CLASSICAS, motivo, sizeof motivo));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}
BENCHMARK(BM_C_Explicar);

}  // namespace

BENCHMARK_MAIN();
