#!/usr/bin/env bash
# The check where the data lives: how much ie_valida adds to a scan. Loads
# LINHAS rows (default 10 million) of the mixed workload (bench/gerar_lote)
# into a table t(uf, ie) of a throw-away PostgreSQL cluster with the
# extension validador_ie, then times in the same run, alternating,
#   SELECT count(*) FROM t WHERE length(ie) > 0      reading the rows alone
#   SELECT count(*) FROM t WHERE ie_valida(uf, ie)   reading and checking them
#   SELECT count(*) FROM t WHERE ie IS NOT NULL      reading them with no function call
# on one process and with a parallel plan (max_parallel_workers_per_gather =
# TAREFAS, default 4), and prints the median of five runs of each, the ratio
# check/scan, and the parallel plan with its workers launched. The table
# is in shared buffers, vacuumed and analysed, before the first timed run.
#   bench/sql.sh [LINHAS] [TAREFAS]       (after ./test.sh or a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
fonte=$PWD
linhas=${1:-10000000}
tarefas=${2:-4}
bin=build/release
[[ -x $bin/bench/gerar_lote && -f $bin/src/postgresql/validador_ie.so ]] ||
  { cmake --preset release >/dev/null; cmake --build --preset release; }
scripts/dependencias.sh bench
source tests/postgresql/servidor.sh

dir=${TMPDIR:-/tmp}/validar-ie-bench
mkdir -p "$dir"
# COPY's text format: one line ending throughout.
[[ -s $dir/sql-$linhas.tsv ]] || $bin/bench/gerar_lote "$linhas" | tr -d '\r' > "$dir/sql-$linhas.tsv"

t=$(mktemp -d)
trap 'servidor_para; rm -rf "$t"' EXIT
servidor_copia "$t/raiz"
DESTDIR=$t/raiz cmake --install "$bin" --component postgresql >/dev/null
servidor_inicia "$t/raiz$($pg_config --bindir)" "$t" shared_buffers=2GB max_parallel_workers=8 jit=off
sql() { psql -X -q -v ON_ERROR_STOP=1 -At -d postgres "$@"; }

echo "loading $linhas rows into t(uf text, ie text)" >&2
sql -c "CREATE EXTENSION validador_ie" -c "CREATE TABLE t (uf text, ie text)" -c "\\copy t FROM '$dir/sql-$linhas.tsv'" \
  -c "VACUUM (ANALYZE, FREEZE) t" -c "CREATE EXTENSION pg_prewarm" -c "SELECT pg_prewarm('t')" >/dev/null
echo "t: $(sql -c "SELECT pg_size_pretty(pg_table_size('t'))"), $(sql -c "SELECT count(*) FILTER (WHERE ie_valida(uf, ie)) FROM t") valid"

leitura="SELECT count(*) FROM t WHERE length(ie) > 0"
checagem="SELECT count(*) FROM t WHERE ie_valida(uf, ie)"
nulos="SELECT count(*) FROM t WHERE ie IS NOT NULL"
ms() {  # WORKERS QUERY: the query's time in ms, as psql's \timing reports it
  sql -c "SET max_parallel_workers_per_gather = $1" -c '\timing on' -c "$2" | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p'
}
mediana() { sort -n | sed -n 3p; }
for w in 0 "$tarefas"; do
  ms "$w" "$leitura" >/dev/null; ms "$w" "$checagem" >/dev/null  # warm-up
  rm -f "$t/leitura" "$t/checagem" "$t/nulos"
  for _ in 1 2 3 4 5; do
    ms "$w" "$leitura" >>"$t/leitura"
    ms "$w" "$checagem" >>"$t/checagem"
    ms "$w" "$nulos" >>"$t/nulos"
  done
  l=$(mediana <"$t/leitura") c=$(mediana <"$t/checagem") n=$(mediana <"$t/nulos")
  printf '%-10s %-46s %9.0f ms  %6.1f M rows/s\n' "workers=$w" "$nulos" "$n" "$(bc -l <<<"$linhas / $n / 1000")"
  printf '%-10s %-46s %9.0f ms  %6.1f M rows/s\n' "workers=$w" "$leitura" "$l" "$(bc -l <<<"$linhas / $l / 1000")"
  printf '%-10s %-46s %9.0f ms  %6.1f M rows/s  check/scan %.2f\n' "workers=$w" "$checagem" "$c" \
    "$(bc -l <<<"$linhas / $c / 1000")" "$(bc -l <<<"$c / $l")"
done
echo "the parallel plan:"
sql -c "SET max_parallel_workers_per_gather = $tarefas" -c "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) $checagem" |
  grep -E 'Gather|Workers|Parallel'
