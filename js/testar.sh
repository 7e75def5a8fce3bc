#!/usr/bin/env bash
# Builds the npm package (preset web) and tests it as its users meet it (after
# the engine's differential test, in WebAssembly, tests/wasm): its engine in
# JavaScript against the C++ engine (diferencial.test.mjs: the engine's test
# tables and 10 million generated numbers; CASOS=n for another count), the
# packed tarball installed into fresh projects, against the native
# validar-ie in node (ESM and CommonJS), on the table every face answers
# (tests/respostas), under tsc, and bundled by esbuild into pages in headless
# Chromium. Needs the release build's validar-ie and
# motor_nativo (./test.sh builds them first).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target pacote_npm vetores_wasm
# The engine's vector road as WebAssembly runs it, against its plain road.
node build/web/tests/wasm/vetores_wasm.js --gtest_brief=1
if [[ ! -x build/release/src/cli/validar-ie || ! -x build/release/tests/motor_nativo ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target validar-ie motor_nativo
fi
cd js/testes
# The test tools (typescript, esbuild, puppeteer-core), exactly as locked, without running any package's scripts.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
node --test diferencial.test.mjs pacote.test.mjs entradas.test.mjs campo_tabela.test.mjs respostas.test.mjs tipos.test.mjs \
  navegador.test.mjs
