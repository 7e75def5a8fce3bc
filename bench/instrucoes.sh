#!/usr/bin/env bash
# Instructions per check of the engine, counted by callgrind over the
# workload of motor_bench in random order: the road in vectors (Validar) and
# the plain road. (The order changes how branches are predicted, not the
# instructions; and a short run over the sorted workload would see only its
# first states.)
#   bench/instrucoes.sh          (after ./test.sh or a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench/motor_bench
[[ -x $bin ]] || { cmake --preset release >/dev/null; cmake --build --preset release --target motor_bench; }
scripts/dependencias.sh bench

saida=$(mktemp -d)
trap 'rm -rf "$saida"' EXIT

# contar FUNCAO BENCHMARK: the calls of FUNCAO from the benchmark and the
# instructions inside them.
contar() {
  local funcao=$1 filtro=$2
  valgrind --tool=callgrind --callgrind-out-file="$saida/cg" --toggle-collect="$funcao(*" \
    "$bin" --benchmark_filter="^$filtro\$" --benchmark_min_time=0.05 > /dev/null 2>&1
  awk -v alvo="$funcao(" '
    /^c?fn=\(/ { id = $1; sub(/^c?fn=/, "", id); sub(/\).*/, ")", id)
                 nome = $0; sub(/^c?fn=\([0-9]+\) ?/, "", nome); if (nome != "") nomes[id] = nome
                 if ($0 ~ /^cfn=/) atual = id }
    /^calls=/ { if (index(nomes[atual], alvo) == 1) { split($1, c, "="); chamadas += c[2]; getline; ir += $2 } }
    END { printf "%-34s %8d checks  %6.1f instructions per check\n", FILTRO, chamadas, ir / chamadas }
  ' FILTRO="$filtro" "$saida/cg"
}

for vigentes in 1 0; do
  contar ckie::Validar "BM_Validar/agrupado:0/vigentes:$vigentes"
  contar ckie::simples::Validar "BM_Validar_Simples/agrupado:0/vigentes:$vigentes"
done
