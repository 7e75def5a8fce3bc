#!/usr/bin/env bash
# Checks the Debian packages made by scripts/pacote.sh: their dependencies were
# computed; installed, validar-ie answers, `pkg-config --cflags --libs ckie`
# works, a consumer project finds the package with find_package, and Python
# and Free Pascal programs use the library.
#
# Installs them on this machine (then removes them) only as root with CI=true
# or IE_INSTALAR_PACOTE=1; otherwise unpacks them into a temporary root with
# `dpkg -x` and checks there.
#   tests/pacote/testar.sh [DIRETORIO_DOS_PACOTES]
set -euo pipefail
cd "$(dirname "$0")/../.."
pacotes=$(realpath "${1:-build/pacote}")
runtime=$(ls "$pacotes"/validador-ie_*.deb)
dev=$(ls "$pacotes"/validador-ie-dev_*.deb)
casos=$PWD/tests/consumidor/casos.tsv
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT

versao=$(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' src/CKIE/versao.cmake)
[[ $(dpkg-deb -f "$runtime" Version) == "$versao" ]]
depende=$(dpkg-deb -f "$runtime" Depends)
echo "validador-ie depends on: $depende"
[[ $depende == *"libc6 (>="* && $depende == *"libstdc++6"* ]]
[[ $(dpkg-deb -f "$dev" Depends) == *"validador-ie (= "* ]]
dpkg-deb -c "$runtime" | grep -q 'usr/share/man/man1/validar-ie.1.gz'
dpkg-deb -c "$runtime" | grep -q 'usr/share/applications/validador-ie.desktop'

consumidor() {  # [CMAKE_PREFIX_PATH]
  cmake -S tests/consumidor -B "$trabalho/consumidor" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    ${1:+-DCMAKE_PREFIX_PATH="$1"} >"$trabalho/log" 2>&1 || { cat "$trabalho/log"; return 1; }
  cmake --build "$trabalho/consumidor" >"$trabalho/log" 2>&1 || { cat "$trabalho/log"; return 1; }
  "$trabalho/consumidor/casos_cpp" "$casos"
  "$trabalho/consumidor/casos_c" "$casos"
  QT_QPA_PLATFORM=offscreen "$trabalho/consumidor/componente_cpp"
}

sem_rpath() {  # PROGRAMA...: the libraries in the system's paths, no RPATH of their own
  if readelf -d "$@" | grep -E 'RPATH|RUNPATH'; then echo "a packaged program has an RPATH"; return 1; fi
}

linguagens() {  # BIBLIOTECA_PARA_CTYPES [DIRETORIO_PARA_FPC]
  python3 tests/consumidor/casos.py "$1" "$casos"
  mkdir -p "$trabalho/pascal"
  fpc -v0 ${2:+-Fl"$2"} -FE"$trabalho/pascal" tests/consumidor/casos.pas >"$trabalho/log" 2>&1 ||
    { cat "$trabalho/log"; return 1; }
  "$trabalho/pascal/casos" "$casos"
}

if [[ $(id -u) -eq 0 && (${CI:-} == true || ${IE_INSTALAR_PACOTE:-} == 1) ]]; then
  echo "== installing the packages on this machine"
  remover() { apt-get -qq -o DPkg::Lock::Timeout=900 purge -y validador-ie validador-ie-dev >/dev/null || true; rm -rf "$trabalho"; }
  trap remover EXIT
  DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=900 install -y "$runtime" "$dev" >/dev/null
  [[ $(/usr/bin/validar-ie SP 790.443.516.292) == "A IE fornecida foi validada." ]]
  sem_rpath /usr/bin/validar-ie /usr/bin/validador-ie
  [[ $(/usr/bin/validar-ie --version) == "validar-ie $versao" ]]
  pkg-config --cflags --libs ckie
  [[ $(pkg-config --libs ckie) == *-lckie* ]]
  [[ -f /usr/share/man/man1/validar-ie.1.gz && -f /usr/share/man/man1/validador-ie.1.gz ]]
  consumidor
  linguagens libckie.so.1  # found where the system finds libraries
  remover
  trap 'rm -rf "$trabalho"' EXIT
  if dpkg-query -W validador-ie >/dev/null 2>&1; then echo "validador-ie still installed"; exit 1; fi
else
  echo "== unpacking the packages into $trabalho/raiz"
  dpkg-deb -x "$runtime" "$trabalho/raiz"
  dpkg-deb -x "$dev" "$trabalho/raiz"
  libdir=$(dirname "$(find "$trabalho/raiz" -name 'libckie.so.1')")
  sem_rpath "$trabalho/raiz/usr/bin/validar-ie" "$trabalho/raiz/usr/bin/validador-ie"
  [[ $(LD_LIBRARY_PATH=$libdir "$trabalho/raiz/usr/bin/validar-ie" SP 790.443.516.292) == "A IE fornecida foi validada." ]]
  [[ $(LD_LIBRARY_PATH=$libdir "$trabalho/raiz/usr/bin/validar-ie" --version) == "validar-ie $versao" ]]
  PKG_CONFIG_SYSROOT_DIR=$trabalho/raiz PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs ckie
  [[ $(PKG_CONFIG_SYSROOT_DIR=$trabalho/raiz PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --libs ckie) == *-lckie* ]]
  # The loader searches no path of the unpacked root: libckie_componente.so.1
  # finds libckie.so.1 there only so.
  LD_LIBRARY_PATH=$libdir consumidor "$trabalho/raiz/usr"
  LD_LIBRARY_PATH=$libdir linguagens "$libdir/libckie.so.1" "$libdir"
fi
echo "the packages install and run"
