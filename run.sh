#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/dependencias.sh build
cmake --preset app >/dev/null
cmake --build --preset app
exec build/app/src/main/validador-ie "$@"
