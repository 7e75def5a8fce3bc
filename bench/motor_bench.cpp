// Checks per second of the engine over a mixed workload of about a million
// numbers (amostras.h): the road in vectors (Validar) beside the plain road
// it is held to, in the same run.
// Instructions per check: bench/instrucoes.sh.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "amostras.h"
#include "vetor.h"

namespace {

const std::vector<ckie::bench::Amostra>& carga() {
  static const auto a = ckie::bench::amostras(1 << 20, 2026);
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

template <class F>
void checar(benchmark::State& estado, F f) {
  const auto& a = estado.range(0) ? carga_agrupada() : carga();
  std::size_t i = 0;
  for (auto _ : estado) {
    const auto& x = a[i++ & (a.size() - 1)];
    benchmark::DoNotOptimize(f(x));
  }
  estado.SetItemsProcessed(static_cast<std::int64_t>(estado.iterations()));
}

// Argument "vigentes": 1 the rules in force (the default), 0 the classic rules.
ckie::Regras regras(const benchmark::State& estado) {
  return estado.range(1) ? ckie::Regras::vigentes : ckie::Regras::classicas;
}

void BM_Validar(benchmark::State& estado) {
  const ckie::Regras r = regras(estado);
  checar(estado, [r](const ckie::bench::Amostra& x) { return ckie::Validar(x.numero, x.uf, r); });
}
BENCHMARK(BM_Validar)->ArgNames({"agrupado", "vigentes"})->ArgsProduct({{0, 1}, {0, 1}});

// The plain road: byte by byte, one compiled rule per state.
void BM_Validar_Simples(benchmark::State& estado) {
  const ckie::Regras r = regras(estado);
  checar(estado, [r](const ckie::bench::Amostra& x) {
    return ckie::simples::Validar(x.numero, ckie::Regras_Do_Codigo(x.uf, r));
  });
}
BENCHMARK(BM_Validar_Simples)->ArgNames({"agrupado", "vigentes"})->ArgsProduct({{0, 1}, {0, 1}});

template <std::size_t (*manter)(std::string_view, char*)>
void BM_Somente_Digitos(benchmark::State& estado) {
  char d[64];
  checar(estado, [&](const ckie::bench::Amostra& x) { return manter(x.numero, d); });
}
BENCHMARK(BM_Somente_Digitos<ckie::Somente_Digitos>)->ArgName("agrupado")->Arg(0);
BENCHMARK(BM_Somente_Digitos<ckie::simples::Somente_Digitos>)->ArgName("agrupado")->Arg(0);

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
