#!/usr/bin/env bash
# End-to-end batch speed: generates a batch file (default 10 million lines)
# and reports lines per second and peak resident memory of `wc -l` over it,
# then of validar-ie on one thread (-j 1) and on every core (-j $(nproc)),
# each also as a ratio to `wc -l` in the same run: over a tenth of the lines
# (memory stays flat), the whole file, with --explica, and the same records
# separated by ";". Wall time is the best of five runs, peak RSS the highest.
#   bench/lote.sh [LINHAS]       (after ./test.sh or a release build)
#   VALIDAR_IE=outro/validar-ie bench/lote.sh    measures another build on the same files
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-10000000}
bin=build/release
[[ -x $bin/bench/gerar_lote && -x $bin/src/cli/validar-ie ]] || { cmake --preset release >/dev/null; cmake --build --preset release; }
validar=${VALIDAR_IE:-$bin/src/cli/validar-ie}
scripts/dependencias.sh bench
nucleos=$(nproc)

dir=${TMPDIR:-/tmp}/validar-ie-bench
mkdir -p "$dir"
for n in $((linhas / 10)) "$linhas"; do
  [[ -s $dir/$n.tsv ]] || $bin/bench/gerar_lote "$n" > "$dir/$n.tsv"
done
[[ -s $dir/$linhas.csv ]] || $bin/bench/gerar_lote "$linhas" ';' > "$dir/$linhas.csv"
cat "$dir/$linhas.tsv" "$dir/$linhas.csv" > /dev/null  # into the page cache

referencia=""  # lines/s of wc -l
rodar() {  # rodar FILE LABEL COMMAND...: best of five runs of COMMAND FILE
  local arquivo=$1 rotulo=$2; shift 2
  local n=${arquivo%.*}
  local melhor="" kib=0
  for _ in 1 2 3 4 5; do
    local inicio=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$dir/tempo" "$@" "$dir/$arquivo" > /dev/null 2>&1 || true
    local s
    s=$(echo "$EPOCHREALTIME - $inicio" | bc -l)
    if [[ -z $melhor ]] || (( $(echo "$s < $melhor" | bc -l) )); then melhor=$s; fi
    local k
    k=$(tail -n 1 "$dir/tempo")
    (( k > kib )) && kib=$k
  done
  local taxa
  taxa=$(echo "$n / $melhor" | bc -l)
  [[ -n $referencia ]] || referencia=$taxa
  printf '%-4s %-18s %10d lines  %6.3f s  %7.1f M lines/s  %5.2f x wc -l  peak RSS %6.1f MiB\n' "${arquivo#*.}" \
    "$rotulo" "$n" "$melhor" "$(echo "$taxa / 1000000" | bc -l)" "$(echo "$taxa / $referencia" | bc -l)" \
    "$(echo "$kib / 1024" | bc -l)"
}
rodar "$linhas".tsv "wc -l" wc -l
for j in 1 "$nucleos"; do
  rodar $((linhas / 10)).tsv "-j $j" "$validar" -j "$j"
  rodar "$linhas".tsv "-j $j" "$validar" -j "$j"
  rodar "$linhas".tsv "-j $j --explica" "$validar" -j "$j" --explica
  rodar "$linhas".csv "-j $j" "$validar" -j "$j"
done
