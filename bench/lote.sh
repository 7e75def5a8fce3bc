#!/usr/bin/env bash
# End-to-end batch speed: generates a batch file (default 10 million lines),
# runs validar-ie over it and reports lines per second and peak resident
# memory, beside a run over a tenth of the lines to show that memory stays flat,
# then over the same records separated by ";".
#   bench/lote.sh [LINHAS]       (after ./test.sh or a release build)
#   VALIDAR_IE=outro/validar-ie bench/lote.sh    measures another build on the same files
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-10000000}
bin=build/release
[[ -x $bin/bench/gerar_lote && -x $bin/src/cli/validar-ie ]] || { cmake --preset release >/dev/null; cmake --build --preset release; }
validar=${VALIDAR_IE:-$bin/src/cli/validar-ie}
scripts/dependencias.sh bench

dir=${TMPDIR:-/tmp}/validar-ie-bench
mkdir -p "$dir"
for n in $((linhas / 10)) "$linhas"; do
  [[ -s $dir/$n.tsv ]] || $bin/bench/gerar_lote "$n" > "$dir/$n.tsv"
done
[[ -s $dir/$linhas.csv ]] || $bin/bench/gerar_lote "$linhas" ';' > "$dir/$linhas.csv"
cat "$dir/$linhas.tsv" > /dev/null  # into the page cache

rodar() {  # rodar FILE [options]: best of three runs
  local arquivo=$1; shift
  local n=${arquivo%.*}
  local melhor=""
  for _ in 1 2 3; do
    local r
    /usr/bin/time -f '%e %M' -o "$dir/tempo" "$validar" "$@" "$dir/$arquivo" > /dev/null 2>&1 || true
    r=$(tail -n 1 "$dir/tempo")
    if [[ -z $melhor || ${r% *} < ${melhor% *} ]]; then melhor=$r; fi
  done
  local s=${melhor% *} kib=${melhor#* }
  printf '%-4s %-12s %10d lines  %6.2f s  %6.1f M lines/s  peak RSS %6.1f MiB\n' "${arquivo#*.}" "${*:-plain}" "$n" "$s" \
    "$(echo "$n / $s / 1000000" | bc -l)" "$(echo "$kib / 1024" | bc -l)"
}
rodar $((linhas / 10)).tsv
rodar "$linhas".tsv
rodar "$linhas".tsv --explica
rodar "$linhas".csv
