#!/usr/bin/env bash
# The Python module's speed (bench/python.py): valida_muitos over a pandas
# Series of the batch's mixed workload (default 1 million rows), against a
# Python loop over valida and against shelling out to validar-ie on the same
# rows; analisa_muitos; two threads at once.
#   bench/python.sh [LINHAS]       (after ./test.sh or a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-1000000}
bin=build/release
[[ -x $bin/bench/gerar_lote && -f $bin/python/validador_ie/__init__.py ]] ||
  { cmake --preset release >/dev/null; cmake --build --preset release; }
dir=${TMPDIR:-/tmp}/validar-ie-bench
mkdir -p "$dir"
[[ -s $dir/$linhas.tsv ]] || $bin/bench/gerar_lote "$linhas" > "$dir/$linhas.tsv"
PYTHONPATH=$bin/python exec /usr/bin/python3 bench/python.py "$dir/$linhas.tsv" "$bin/src/cli/validar-ie"
