#!/usr/bin/env bash
# Builds the page (preset web) and runs its tests in node: the WebAssembly
# engine against the native validar-ie, and the page itself in headless
# Chromium, workbooks too (LibreOffice saves and opens some). Needs the release build's validar-ie (./test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")"
# The packages, exactly as locked, without running any package's scripts:
# the page's bundler and the two it bundles (fflate, saxes), and the test driver.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
cd ..
cmake --preset web >/dev/null
cmake --build --preset web
if [[ ! -x build/release/src/cli/validar-ie ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target validar-ie
fi
cd web
node --test testes/motor.test.mjs testes/pagina.test.mjs testes/pasta.test.mjs
