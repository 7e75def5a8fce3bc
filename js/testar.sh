#!/usr/bin/env bash
# Builds the npm package (preset web) and tests it as its users meet it (after
# the engine's differential test, in WebAssembly, tests/wasm): the
# packed tarball installed into fresh projects, against the native
# validar-ie in node (ESM and CommonJS), under tsc, and bundled by esbuild
# into a page in headless Chromium. Needs the release build's validar-ie
# (./test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web --target pacote_npm vetores_wasm
# The engine's vector road as WebAssembly runs it, against its plain road.
node build/web/tests/wasm/vetores_wasm.js --gtest_brief=1
if [[ ! -x build/release/src/cli/validar-ie ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target validar-ie
fi
cd js/testes
# The test tools (typescript, esbuild, puppeteer-core), exactly as locked, without running any package's scripts.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
node --test pacote.test.mjs entradas.test.mjs campo_tabela.test.mjs tipos.test.mjs navegador.test.mjs
