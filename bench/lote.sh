#!/usr/bin/env bash
# End-to-end batch speed: generates a batch file (default 10 million lines)
# and reports lines per second and peak resident memory of `wc -l` over it,
# then of validar-ie on one thread (-j 1) and on every core (-j $(nproc)),
# each also as a ratio to `wc -l` in the same run; beside a run over a tenth
# of the lines to show that memory stays flat, then --explica, then the same
# records separated by ";".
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
rodar() {  # rodar FILE LABEL COMMAND...: best of three runs of COMMAND FILE
  local arquivo=$1 rotulo=$2; shift 2
  local n=${arquivo%.*}
  local melhor=""
  for _ in 1 2 3; do
    local r
    /usr/bin/time -f '%e %M' -o "$dir/tempo" "$@" "$dir/$arquivo" > /dev/null 2>&1 || true
    r=$(tail -n 1 "$dir/tempo")
    if [[ -z $melhor ]] || (( $(echo "${r% *} < ${melhor% *}" | bc -l) )); then melhor=$r; fi
  done
  local s=${melhor% *} kib=${melhor#* }
  s=$(echo "if ($s < 0.01) 0.01 else $s" | bc -l)  # time -f %e has 10 ms steps
  local taxa
  taxa=$(echo "$n / $s" | bc -l)
  [[ -n $referencia ]] || referencia=$taxa
  printf '%-4s %-22s %10d lines  %6.2f s  %7.1f M lines/s  %5.2f x wc -l  peak RSS %6.1f MiB\n' "${arquivo#*.}" \
    "$rotulo" "$n" "$s" "$(echo "$taxa / 1000000" | bc -l)" "$(echo "$taxa / $referencia" | bc -l)" \
    "$(echo "$kib / 1024" | bc -l)"
}
rodar "$linhas".tsv "wc -l" wc -l
for j in 1 "$nucleos"; do
  rodar $((linhas / 10)).tsv "-j $j" "$validar" -j "$j"
  rodar "$linhas".tsv "-j $j" "$validar" -j "$j"
  rodar "$linhas".tsv "-j $j --explica" "$validar" -j "$j" --explica
  rodar "$linhas".csv "-j $j" "$validar" -j "$j"
done
