#!/usr/bin/env bash
# The npm package validador-ie in node beside a pure-JavaScript peer,
# brazilian-utils' isValidIE, on the mixed workload's batch file
# (bench/gerar_lote), in one run of bench/js.mjs, after the engine alone in
# the package's WebAssembly module (bench/motor_wasm.mjs); and the package's
# weight: its tarball, and each entry point bundled by esbuild, minified,
# plain and gzipped. The peer comes from bench/npm's lock file: it is no
# dependency of the package.
#   bench/js.sh [LINHAS]        (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
linhas=${1:-1000000}
[[ -x build/release/bench/gerar_lote ]] || { cmake --preset release >/dev/null; cmake --build --preset release --target gerar_lote; }
cmake --preset web >/dev/null
cmake --build --preset web --target pacote_npm >/dev/null
for d in bench/npm js/testes; do  # the peer; esbuild
  if [[ ! -f $d/node_modules/.package-lock.json || $d/package-lock.json -nt $d/node_modules/.package-lock.json ]]; then
    (cd "$d" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
done

dir=${TMPDIR:-/tmp}/validador-ie-bench-js
mkdir -p "$dir/node_modules"
ln -sfn "$PWD/build/web/npm" "$dir/node_modules/validador-ie"
[[ -s $dir/$linhas.tsv ]] || build/release/bench/gerar_lote "$linhas" > "$dir/$linhas.tsv"

# The weight: what npm install downloads, and what a bundle of each use holds.
tgz=$(ls -t build/web/validador-ie-*.tgz | head -1)
echo "tarball $(basename "$tgz"): $(stat -c %s "$tgz") bytes"
echo
echo '| Bundle (esbuild --minify, ES2020) | Bytes | Gzipped |'
echo '|---|---|---|'
while IFS='|' read -r nome codigo; do
  echo "$codigo" > "$dir/entrada.mjs"
  js/testes/node_modules/.bin/esbuild "$dir/entrada.mjs" --bundle --minify --format=esm --target=es2020 \
    --outfile="$dir/saida.js" --log-level=warning
  echo "| $nome | $(stat -c %s "$dir/saida.js") | $(gzip -9c "$dir/saida.js" | wc -c) |"
done <<'USOS'
`validar` alone|import { validar } from 'validador-ie'; console.log(validar('0100482300112', 'AC'));
`validar`, `analisar`, `mascaras`, `formatar`|import { validar, analisar, mascaras, formatar } from 'validador-ie'; console.log(validar, analisar, mascaras, formatar);
the whole core (`validador-ie`)|import * as V from 'validador-ie'; console.log(V);
the whole of `validador-ie/lote`|import * as L from 'validador-ie/lote'; console.log(L);
USOS
echo

# The engine alone in the WebAssembly module, one call over the whole list.
node bench/motor_wasm.mjs "$dir/$linhas.tsv" build/web/js/ckie_js.wasm
node bench/js.mjs "$dir/$linhas.tsv" "$PWD/build/web/npm" "$PWD/bench/npm/node_modules/@brazilian-utils/brazilian-utils/dist/brazilian-utils.js"
