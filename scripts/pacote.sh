#!/usr/bin/env bash
# Makes the Debian packages in build/pacote: validador-ie (the programs and
# the shared libraries) and validador-ie-dev (headers, CMake package, ckie.pc),
# their dependencies computed by dpkg-shlibdeps.
#   scripts/pacote.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencias.sh test
cmake -S . -B build/pacote -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON \
  -DIE_TESTES=OFF -DIE_BENCHMARKS=OFF >/dev/null
cmake --build build/pacote
rm -f build/pacote/*.deb
(cd build/pacote && cpack -G DEB >cpack.log 2>&1) || { cat build/pacote/cpack.log; exit 1; }
ls build/pacote/*.deb
