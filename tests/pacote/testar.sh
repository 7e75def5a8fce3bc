#!/usr/bin/env bash
# Checks the Debian packages made by scripts/pacote.sh: lintian finds no error
# and no warning in any; each has its copyright and changelog, and the
# dependencies computed; validar-ie and libckie1 need no Qt and no X, in
# Debian's own dependency graph; the packaged libckie.so.1 exports exactly the
# public API and dlclose unloads it. Unpacked with `dpkg -x` (validar-ie with
# its library alone), validar-ie answers, `pkg-config --cflags --libs ckie`
# works, a consumer project finds the package with find_package, Python
# and Free Pascal programs use the library, a throw-away PostgreSQL server
# creates the extension validador_ie and uses it in a CHECK constraint, and
# the sqlite3 shell loads libckie_sqlite, and Debian's python3 imports the
# module validador_ie.
#
# As root with CI=true or IE_INSTALAR_PACOTE=1, also installs each package
# with apt on its own clean Debian 12 root (tests/pacote/raiz_limpa.sh).
#   tests/pacote/testar.sh [DIRETORIO_DOS_PACOTES]
set -euo pipefail
cd "$(dirname "$0")/../.."
pacotes=$(realpath "${1:-build/pacote}")
deb() { ls "$pacotes/$1"_*.deb; }
biblioteca=$(deb libckie1)
dev=$(deb libckie-dev)
cli=$(deb validar-ie)
janela=$(deb validador-ie)
componente=$(deb libckie-componente1)
componente_dev=$(deb libckie-componente-dev)
pg=$(deb postgresql-15-validador-ie)
sqlite=$(deb libckie-sqlite)
python=$(deb python3-validador-ie)
todos=("$biblioteca" "$dev" "$cli" "$janela" "$componente" "$componente_dev" "$pg" "$sqlite" "$python")
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
casos=$trabalho/casos.tsv  # the consumer programs' cases and the table every face answers
tests/consumidor/com_respostas.sh > "$casos"
source tests/postgresql/servidor.sh

echo "== lintian"
# As root lintian says it would rather not be; that line is no finding.
lintian --fail-on error,warning --info "${todos[@]}" 2> >(grep -v '^running with root privileges' >&2)

versao=$(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' src/CKIE/versao.cmake)
tem() { grep -q -E "$2" <<<"$(dpkg-deb -c "$1")"; }  # PACOTE.deb REGEX: a file of the package matches
for p in "${todos[@]}"; do
  nome=$(dpkg-deb -f "$p" Package)
  [[ $(dpkg-deb -f "$p" Version) == "$versao-"* ]] || { echo "$nome: version $(dpkg-deb -f "$p" Version)"; exit 1; }
  for f in copyright changelog.Debian.gz; do
    tem "$p" " \./usr/share/doc/$nome/$f$" || { echo "$nome has no $f"; exit 1; }
  done
  copyright=$(dpkg-deb --fsys-tarfile "$p" | tar -xO "./usr/share/doc/$nome/copyright")
  grep -q "^Copyright: .*Validador de IE contributors" <<<"$copyright" || { echo "$nome: no copyright line"; exit 1; }
done
# The changelog's newest entry is this version's; each entry parses, newest first.
dpkg-deb --fsys-tarfile "$cli" | tar -xO ./usr/share/doc/validar-ie/changelog.Debian.gz | gunzip > "$trabalho/changelog"
[[ $(dpkg-parsechangelog -l "$trabalho/changelog" -S Version) == "$(dpkg-deb -f "$cli" Version)" ]]
dpkg-parsechangelog -l "$trabalho/changelog" --all -S Version | sort -C -r -V
depende() { dpkg-deb -f "$1" Depends; }
echo "libckie1 depends on: $(depende "$biblioteca")"
echo "validar-ie depends on: $(depende "$cli")"
[[ $(depende "$biblioteca") == *"libc6 (>="* && $(depende "$biblioteca") == *"libstdc++6"* ]]
[[ $(depende "$cli") == *"libckie1 (= "* && $(depende "$dev") == *"libckie1 (= "* ]]
[[ $(depende "$janela") == *"libckie-componente1 (= "* && $(depende "$janela") == *libqt6widgets6* ]]
[[ $(depende "$componente_dev") == *"libckie-dev (= "* ]]
tem "$cli" 'usr/share/man/man1/validar-ie\.1\.gz$'
tem "$janela" 'usr/share/man/man1/validador-ie\.1\.gz$'
tem "$janela" 'usr/share/applications/validador-ie\.desktop$'
tem "$biblioteca" 'libckie\.so\.1 -> ' && ! tem "$biblioteca" 'libckie\.so -> '
tem "$dev" 'libckie\.so -> libckie\.so\.1$'
# The SQL extensions hold the engine: they need their database, not libckie1.
echo "postgresql-15-validador-ie depends on: $(depende "$pg")"
[[ $(depende "$pg") == postgresql-15,* && $(depende "$pg") != *libckie* && $(depende "$sqlite") != *libckie* ]]
tem "$pg" " \.$(pg_config --pkglibdir)/validador_ie\.so$"
tem "$pg" " \.$(pg_config --sharedir)/extension/validador_ie\.control$"
for script in 1.0 1.0--1.1 1.1; do tem "$pg" " \.$(pg_config --sharedir)/extension/validador_ie--${script//./\\.}\.sql$"; done
tem "$sqlite" ' \./usr/lib/[^/]+/libckie_sqlite\.so$'
# The Python module: in Debian's place for every python3, over libckie1.
echo "python3-validador-ie depends on: $(depende "$python")"
[[ $(depende "$python") == *"libckie1 (= "* && $(depende "$python") == *"python3 (>= 3."* &&
   $(depende "$python") == *python3-numpy* ]]
for f in __init__.py __init__.pyi py.typed '_motor\.cpython-[0-9]+-[^/]+\.so'; do
  tem "$python" " \./usr/lib/python3/dist-packages/validador_ie/$f$" || { echo "python3-validador-ie has no $f"; exit 1; }
done

# Every Debian package that validar-ie and libckie1 bring, from the archive's
# own dependency graph (apt's lists): the closure of their Depends, ours aside.
fecho() {  # PACOTE.deb...: the Debian packages their Depends need, recursively
  local nomes
  nomes=$(for p in "$@"; do depende "$p"; done | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' |
    grep -v -E '^(libckie|validar-ie|validador-ie)' | sort -u)
  # shellcheck disable=SC2086
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $nomes | grep -v '^ ' | tr -d '<>' | sort -u
}
fecho "$cli" "$biblioteca" >"$trabalho/fecho"
[[ -s $trabalho/fecho ]] || { echo "no dependency closure computed"; exit 1; }
echo "validar-ie and libckie1 bring $(wc -l <"$trabalho/fecho") Debian packages: $(tr '\n' ' ' <"$trabalho/fecho")"
if grep -E -i 'qt|x11|xcb|mesa|libgl|llvm|wayland|font' "$trabalho/fecho"; then
  echo "validar-ie needs a graphical package"
  exit 1
fi
echo "validador-ie brings $(fecho "$janela" "$componente" "$biblioteca" | wc -l)"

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

sem_janela() {  # PROGRAMA: links no library of Qt or X
  if readelf -d "$1" | grep NEEDED | grep -E -i 'qt|x11|xcb|gl'; then echo "$1 needs a graphical library"; return 1; fi
}

modulo_python() {  # DIST_PACKAGES: Debian's python3 imports validador_ie from there, pandas not with it
  PYTHONPATH=$1 /usr/bin/python3 -c '
import sys, validador_ie as v
assert v.__file__.startswith(sys.argv[1]), v.__file__
assert "pandas" not in sys.modules
assert v.valida("790.443.516.292", "SP") and list(v.valida_muitos(["0100482300112", None], "AC")) == [True, False]
assert v.analisa("07.229.710/282-37", "AC") == ("invalida", "dígitos 1 e 2: esperado 01, encontrado 07")' "$1"
}

linguagens() {  # BIBLIOTECA_PARA_CTYPES [DIRETORIO_PARA_FPC]
  python3 tests/consumidor/casos.py "$1" "$casos"
  mkdir -p "$trabalho/pascal"
  fpc -v0 ${2:+-Fl"$2"} -FE"$trabalho/pascal" tests/consumidor/casos.pas >"$trabalho/log" 2>&1 ||
    { cat "$trabalho/log"; return 1; }
  "$trabalho/pascal/casos" "$casos"
}

bases() {  # BINDIR_DO_SERVIDOR EXTENSAO_SQLITE: each extension used as the README shows
  servidor_inicia "$1" "$trabalho/pg"
  local sql=(psql -X -q -v ON_ERROR_STOP=1 -At -d postgres)
  "${sql[@]}" -c "CREATE EXTENSION validador_ie" -c "CREATE TABLE clientes (nome text, uf text, ie text)" \
    -c "ALTER TABLE clientes ADD CONSTRAINT ie_ok CHECK (ie_confere(uf, ie))" \
    -c "INSERT INTO clientes VALUES ('Padaria', 'SP', '790.443.516.292'), ('Sítio', 'SP', 'Isento')"
  if "${sql[@]}" -c "INSERT INTO clientes VALUES ('Mercado', 'AC', '07.229.710/282-37')" 2>"$trabalho/erro"; then
    echo "the constraint let a wrong number in"; return 1
  fi
  grep -q 'IE "07.229.710/282-37" de AC recusada: dígitos 1 e 2' "$trabalho/erro" || { cat "$trabalho/erro"; return 1; }
  [[ $("${sql[@]}" -c "SELECT count(*), ie_motivo('AC', '07.229.710/282-37'), ie_formata('pe', '18100100000049'),
                              ie_mascara('MG'), ie_detecta('0722971028236'), ie_veredito('35', 'ISENTA') FROM clientes") == \
     "2|dígitos 1 e 2: esperado 01, encontrado 07|18.1.001.0000004-9|000.000.000/0000|{DF}|isento" ]]
  "${sql[@]}" -c "DROP TABLE clientes" -c "DROP EXTENSION validador_ie"
  servidor_para
  [[ $(sqlite3 -bail -batch -cmd ".load $2" :memory: \
         "SELECT ie_valida('SP', '790.443.516.292'), ie_motivo('AC', '07.229.710/282-37'), ie_detecta('0722971028236'),
                 ie_veredito('35', 'ISENTA')") == \
     '1|dígitos 1 e 2: esperado 01, encontrado 07|["DF"]|isento' ]]
}

if [[ $(id -u) -eq 0 && (${CI:-} == true || ${IE_INSTALAR_PACOTE:-} == 1) ]]; then
  tests/pacote/raiz_limpa.sh "$pacotes"
elif [[ ${CI:-} == true ]]; then
  # CI runs as root so that this runs: one that cannot fails.
  echo "FALHOU: installing each package on a clean root needs root, and CI runs as $(id -un)"
  exit 1
else
  echo "== installing each package on a clean root: skipped, it needs root and CI=true or IE_INSTALAR_PACOTE=1"
fi

echo "== libckie.so.1 as packaged: its exports, and dlclose"
dpkg-deb -x "$biblioteca" "$trabalho/biblioteca"
dpkg-deb -x "$dev" "$trabalho/biblioteca"
tests/consumidor/biblioteca.sh "$(find "$trabalho/biblioteca" -name 'libckie.so.1')" \
  "-I$trabalho/biblioteca/usr/include/CKIE" "$trabalho/simbolos"

echo "== validar-ie unpacked into $trabalho/cli with libckie1 alone"
for p in "$biblioteca" "$cli"; do dpkg-deb -x "$p" "$trabalho/cli"; done
libdir=$(dirname "$(find "$trabalho/cli" -name 'libckie.so.1')")
sem_rpath "$trabalho/cli/usr/bin/validar-ie"
sem_janela "$trabalho/cli/usr/bin/validar-ie"
[[ $(LD_LIBRARY_PATH=$libdir "$trabalho/cli/usr/bin/validar-ie" SP 790.443.516.292) == "A IE fornecida foi validada." ]]
[[ $(LD_LIBRARY_PATH=$libdir "$trabalho/cli/usr/bin/validar-ie" --version) == "validar-ie $versao" ]]

echo "== every package unpacked into $trabalho/raiz"
for p in "${todos[@]}"; do dpkg-deb -x "$p" "$trabalho/raiz"; done
libdir=$(dirname "$(find "$trabalho/raiz" -name 'libckie.so.1')")
sem_rpath "$trabalho/raiz/usr/bin/validador-ie"
[[ $(LD_LIBRARY_PATH=$libdir "$trabalho/raiz/usr/bin/validador-ie" --version) == "validador-ie $versao" ]]
PKG_CONFIG_SYSROOT_DIR=$trabalho/raiz PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs ckie
[[ $(PKG_CONFIG_SYSROOT_DIR=$trabalho/raiz PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --libs ckie) == *-lckie* ]]
# The loader searches no path of the unpacked root: libckie_componente.so.1
# finds libckie.so.1 there only so.
LD_LIBRARY_PATH=$libdir consumidor "$trabalho/raiz/usr"
LD_LIBRARY_PATH=$libdir linguagens "$libdir/libckie.so.1" "$libdir"
LD_LIBRARY_PATH=$libdir modulo_python "$trabalho/raiz/usr/lib/python3/dist-packages"

echo "== the SQL extensions unpacked: into a copy of the server, and beside the sqlite3 shell"
trap 'servidor_para; rm -rf "$trabalho"' EXIT
chmod 755 "$trabalho"
servidor_copia "$trabalho/pg/raiz"
dpkg-deb -x "$pg" "$trabalho/pg/raiz"
bases "$trabalho/pg/raiz$(pg_config --bindir)" "$(find "$trabalho/raiz" -name libckie_sqlite.so | sed 's/\.so$//')"
echo "the packages install and run"
