#!/usr/bin/env bash
# Makes the Debian packages in build/pacote, one per part, their dependencies
# computed by dpkg-shlibdeps (cmake/pacote.cmake lists them):
#   libckie1, libckie-dev                        the engine, and its headers, CMake package, ckie.pc
#   validar-ie                                   the command line (no Qt)
#   validador-ie                                 the window
#   libckie-componente1, libckie-componente-dev  the Qt component TCKIE
#   postgresql-15-validador-ie                   the extension validador_ie for PostgreSQL 15
#   libckie-sqlite                               the loadable extension for SQLite
#   python3-validador-ie                         the Python module validador_ie
# Compiled with Debian's hardening flags (dpkg-buildflags). The maintainer's
# address is CPACK_PACKAGE_CONTACT:
#   scripts/pacote.sh [-DCPACK_PACKAGE_CONTACT="Nome <nome@exemplo.com.br>"]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencias.sh test
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B build/pacote -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON \
  -DIE_TESTES=OFF -DIE_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" "$@" >/dev/null
cmake --build build/pacote -j "${IE_TAREFAS:-6}"
rm -f build/pacote/*.deb
(cd build/pacote && cpack -G DEB >cpack.log 2>&1) || { cat build/pacote/cpack.log; exit 1; }
if grep -q "CMake Error" build/pacote/cpack.log; then cat build/pacote/cpack.log; exit 1; fi
ls build/pacote/*.deb
