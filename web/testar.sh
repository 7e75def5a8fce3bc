#!/usr/bin/env bash
# Builds the page (preset web) and runs its tests in node: the WebAssembly
# engine against the native validar-ie, and the page itself in headless
# Chromium. Needs the release build's validar-ie (./test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web
if [[ ! -x build/release/src/cli/validar-ie ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target validar-ie
fi
cd web
# The test driver, exactly as locked, without running any package's scripts.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
node --test testes/motor.test.mjs testes/pagina.test.mjs
