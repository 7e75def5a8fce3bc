#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the optimised
# build, the build under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Debian packages, the Windows build under wine, the web page, and a short
# run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/dependencias.sh test

for preset in release sanitizers; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done

# The Debian packages: made, checked by lintian, each installed with apt on
# its own clean Debian 12 root (as root in CI), and unpacked and used here.
scripts/pacote.sh
tests/pacote/testar.sh

# The web page: built with emscripten on the npm package, its engine checked
# against the native validar-ie in node, the page itself in headless Chromium.
web/testar.sh

# The Windows build: validar-ie.exe, ckie.dll (64 and 32 bits) and the
# window cross-compiled with mingw-w64, the zip and the installer with the
# page just built, and under wine the program answering as the Linux one
# does, workbooks, Ctrl-C, the console, a C program linking ckie.dll, the
# window driven by xdotool, the installer installed and removed.
tests/windows/testar.sh build/release/src/cli/validar-ie

# The npm package: its tarball installed into fresh projects, checked against
# validar-ie in node, under tsc, and bundled into a page in headless Chromium.
js/testar.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${FUZZ_SEGUNDOS:-20}"
