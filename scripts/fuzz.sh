#!/usr/bin/env bash
# Runs each fuzzer for a few seconds (default 20) from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-20}
for alvo in motor lote paralelo; do
  trabalho=$(mktemp -d)
  cp fuzz/corpus/"${alvo/paralelo/lote}"/* "$trabalho"/  # the batch's seeds serve both of its fuzzers
  echo "fuzzing $alvo for ${segundos}s" >&2
  build/fuzz/fuzz/"$alvo"_fuzz -max_total_time="$segundos" -max_len=20000 -print_final_stats=1 "$trabalho" 2>&1 | tail -n 3
  rm -rf "$trabalho"
done
