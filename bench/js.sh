#!/usr/bin/env bash
# The npm package validador-ie in node beside a pure-JavaScript peer,
# brazilian-utils' isValidIE, on the mixed workload's batch file (bench/gerar_lote),
# in one run of node/bench/js.mjs, after the engine alone in the package's
# module (bench/motor_wasm.mjs). The peer is installed here, into a
# temporary folder: it is no dependency of the package.
#   bench/js.sh [LINHAS]        (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-1000000}
[[ -x build/release/bench/gerar_lote ]] || { cmake --preset release >/dev/null; cmake --build --preset release --target gerar_lote; }
cmake --preset web >/dev/null
cmake --build --preset web --target pacote_npm >/dev/null

dir=${TMPDIR:-/tmp}/validador-ie-bench-js
mkdir -p "$dir"
[[ -s $dir/$linhas.tsv ]] || build/release/bench/gerar_lote "$linhas" > "$dir/$linhas.tsv"
par=$dir/node_modules/@brazilian-utils/brazilian-utils
if [[ ! -d $par ]]; then
  echo '{"private": true}' > "$dir/package.json"
  npm install --prefix "$dir" --ignore-scripts --no-audit --no-fund --loglevel=error @brazilian-utils/brazilian-utils@2.4.0
fi
# The engine alone in the same module, one call over the whole list.
node bench/motor_wasm.mjs "$dir/$linhas.tsv" build/web/js/ckie_js.wasm
node bench/js.mjs "$dir/$linhas.tsv" "$PWD/build/web/npm/index.mjs" "$par/dist/brazilian-utils.js"
