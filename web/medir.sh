#!/usr/bin/env bash
# The web page's benchmark (web/medir.mjs): builds the release programs and
# the page when missing, then measures in headless Chromium beside the native
# validar-ie.   web/medir.sh [LINHAS]   (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -x build/release/src/cli/validar-ie || ! -x build/release/bench/gerar_lote ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target validar-ie gerar_lote
fi
cmake --preset web >/dev/null
cmake --build --preset web
cd web
[[ -f node_modules/.package-lock.json && ! package-lock.json -nt node_modules/.package-lock.json ]] ||
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
node medir.mjs "$@"
