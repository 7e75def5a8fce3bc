#!/usr/bin/env bash
# Runs each fuzzer for a few seconds (default 20) from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-20}
for alvo in motor lote paralelo c pasta; do
  trabalho=$(mktemp -d)
  cp fuzz/corpus/"${alvo/paralelo/lote}"/* "$trabalho"/  # the batch's seeds serve both of its fuzzers
  echo "fuzzing $alvo for ${segundos}s" >&2
  if build/fuzz/fuzz/"$alvo"_fuzz -max_total_time="$segundos" -max_len=20000 -print_final_stats=1 \
       -artifact_prefix="$trabalho"/ "$trabalho" >"$trabalho"/log 2>&1; then
    tail -n 3 "$trabalho"/log
    rm -rf "$trabalho"
  else
    tail -n 40 "$trabalho"/log  # the failure, its stack and the input that caused it
    echo "the $alvo fuzzer failed; its input is kept in $trabalho" >&2
    exit 1
  fi
done
