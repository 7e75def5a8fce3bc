#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, when any is missing.
#   scripts/dependencias.sh build   compiler, CMake, Qt and its Portuguese texts, libzip, expat and zlib for workbooks
#   scripts/dependencias.sh web     the above plus emscripten, Chromium, node and npm for the web page,
#                                   and LibreOffice's spreadsheet (headless) for the page's workbook tests
#   scripts/dependencias.sh test    the above plus GoogleTest, Google Benchmark, clang for fuzzing,
#                                   an X server, a window manager and xdotool for the window's titles and input
#                                   (the Qt window's, and under wine the Windows one's),
#                                   for the package tests pkg-config, Python, Free Pascal, mono (C#), dpkg-dev,
#                                   lintian and mmdebstrap (their clean roots),
#                                   PostgreSQL 15 (server, headers, PGXS's make) and SQLite for the SQL extensions,
#                                   for the Windows build mingw-w64 (posix threads; 64 and 32 bits), wine,
#                                   dpkg-dev (the sources of its libraries), msitools and wixl (its installer),
#                                   tmux (its console); Python and
#                                   LibreOffice (from web) also make and open validar-ie's workbook tests;
#                                   for the Python module pybind11, NumPy, pandas, Dask, pytest, mypy (its
#                                   stubs), openpyxl (a sheet from pandas), build and venv (its wheel)
#   scripts/dependencias.sh bench   the above plus time and bc for the batch benchmark, valgrind for instruction counts
set -euo pipefail

pacotes=(g++ cmake ninja-build qt6-base-dev qt6-translations-l10n fonts-wine pkg-config libzip-dev libexpat1-dev zlib1g-dev)
case "${1:-build}" in
  bench) pacotes+=(time bc valgrind) ;&
  test) pacotes+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb openbox x11-utils xdotool
                 pkg-config python3 fp-compiler mono-mcs mono-runtime dpkg-dev file lintian mmdebstrap
                 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 msitools wixl tmux
                 postgresql-15 postgresql-server-dev-15 postgresql-common make sqlite3 libsqlite3-dev
                 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-dask
                 python3-distributed python3-pytest python3-mypy python3-openpyxl python3-build
                 python3-setuptools python3-wheel python3-venv) ;&
  web)
    pacotes+=(emscripten chromium libreoffice-calc-nogui)
    # A node from elsewhere (with its own npm) serves as well as Debian's.
    command -v node >/dev/null || pacotes+=(nodejs)
    command -v npm >/dev/null || pacotes+=(npm)
    ;;
esac

faltam=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
[[ ${#faltam[@]} -eq 0 ]] && exit 0

echo "Installing: ${faltam[*]}" >&2
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Waits for another install to finish rather than failing on its lock.
apt=(apt-get -qq -o DPkg::Lock::Timeout=900)
"${sudo[@]}" "${apt[@]}" update
"${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${faltam[@]}" >/dev/null
