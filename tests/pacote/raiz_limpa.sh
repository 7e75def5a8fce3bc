#!/usr/bin/env bash
# Installs each Debian package of scripts/pacote.sh on its own clean Debian 12
# root (mmdebstrap's "apt" variant: the essential packages and apt), with apt
# and without Recommends, after only the packages of ours it depends on; counts
# the Debian packages each one brought, refuses any graphical one for libckie1,
# validar-ie and libckie-dev, checks the installed files against their
# md5sums, uses what was installed there (the ldconfig trigger, validar-ie,
# the window's libraries all found), then purges it and checks that nothing of
# it is left. Needs root and the network (Debian's
# mirror); the downloads are kept in build/raiz for the next run.
#   tests/pacote/raiz_limpa.sh DIRETORIO_DOS_PACOTES
set -euo pipefail
cd "$(dirname "$0")/../.."
pacotes=$(realpath "$1")
guarda=$PWD/build/raiz  # the base root's tarball and apt's downloads, kept between runs
mkdir -p "$guarda/arquivos/partial"
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
versao=$(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' src/CKIE/versao.cmake)

# The base root, made again when a day old (its package lists with it).
base=$guarda/bookworm.tar
if [[ ! -s $base || -n $(find "$base" -mmin +1440) ]]; then
  echo "== making a clean Debian 12 root ($base)"
  mmdebstrap --quiet --variant=apt --mode=root --format=tar --skip=cleanup/apt/lists bookworm "$base.novo" \
    http://deb.debian.org/debian >"$trabalho/mmdebstrap.log" 2>&1 || { cat "$trabalho/mmdebstrap.log"; exit 1; }
  mv "$base.novo" "$base"
fi

raiz=$trabalho/raiz
# Runs a command in the root, in a mount namespace of its own, so that the
# mounts of /proc and of the download cache go with it.
na_raiz() {
  unshare --mount --propagation private -- sh -c '
    mount -t proc proc "$0/proc" && mount --bind "$1" "$0/var/cache/apt/archives" && shift &&
    exec chroot "$0" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"' \
    "$raiz" "$guarda/arquivos" "$@"
}
instalados() { na_raiz dpkg-query -W -f='${binary:Package}\n' | sed 's/:.*//' | sort; }
deb() { ls "$pacotes/$1"_*.deb; }

# PACOTE [PACOTES_NOSSOS_DE_QUE_DEPENDE...]: on a fresh root, those installed
# first, then PACOTE; sets $novos to the Debian packages they brought.
instalar() {
  local p
  rm -rf "$raiz"
  mkdir "$raiz"
  tar -xf "$base" -C "$raiz"
  cp /etc/resolv.conf "$raiz/etc/resolv.conf"
  mkdir -p "$raiz/pacotes"
  instalados >"$trabalho/antes"
  for p in "${@:2}" "$1"; do
    cp "$(deb "$p")" "$raiz/pacotes/"
    # apt's complaints of a chroot (no /dev/pts, no init) go to the log.
    na_raiz apt-get -q install -y --no-install-recommends "/pacotes/$(basename "$(deb "$p")")" >"$trabalho/apt.log" 2>&1 ||
      { cat "$trabalho/apt.log"; return 1; }
  done
  instalados >"$trabalho/depois"
  # dpkg --verify says which files differ from their md5sums, and exits 0 all the same.
  verificacao=$(na_raiz dpkg --verify "$@")
  [[ -z $verificacao ]] || { echo "files of $* differ from their md5sums: $verificacao"; return 1; }
  novos=$(comm -13 "$trabalho/antes" "$trabalho/depois" | grep -v -x -E 'libckie.*|validar-ie|validador-ie|postgresql-.*-validador-ie|python3-validador-ie' || true)
  echo "$1: installed on a clean root${2:+ after $(tr ' ' ',' <<<"${*:2}")}, bringing $(grep -c . <<<"$novos" || true) Debian packages${novos:+: $(tr '\n' ' ' <<<"$novos")}"
}
sem_janela() {  # PACOTE: brought no graphical package
  if grep -E -i 'qt|x11|xcb|mesa|libgl|llvm|wayland|font|gtk' <<<"$novos"; then
    echo "$1 brought a graphical package"
    return 1
  fi
}
purgar() {  # PACOTE [BIBLIOTECA]: purged, nothing of it left, the loader no longer lists BIBLIOTECA
  na_raiz apt-get -q purge -y "$1" >"$trabalho/apt.log" 2>&1 || { cat "$trabalho/apt.log"; return 1; }
  if na_raiz dpkg-query -W "$1" >/dev/null 2>&1; then echo "$1 still installed"; return 1; fi
  if [[ -n ${2:-} ]] && na_raiz ldconfig -p | grep -F "$2"; then echo "$1 purged, and the loader still lists $2"; return 1; fi
}
carrega() { na_raiz ldconfig -p | grep -q -F "$1 (" || { echo "the loader does not list $1"; return 1; }; }

echo "== each package on a clean Debian 12 root"
instalar libckie1
sem_janela libckie1
carrega libckie.so.1  # the ldconfig trigger ran
purgar libckie1 libckie.so.1

instalar validar-ie libckie1
sem_janela validar-ie
[[ $(na_raiz validar-ie SP 790.443.516.292) == "A IE fornecida foi validada." ]]
[[ $(na_raiz validar-ie --version) == "validar-ie $versao" ]]
na_raiz test -f /usr/share/man/man1/validar-ie.1.gz
purgar validar-ie

instalar libckie-dev libckie1
sem_janela libckie-dev
na_raiz sh -c 'test -e /usr/lib/*/libckie.so && test -f /usr/include/CKIE/ckie_c.h &&
  test -f /usr/lib/*/pkgconfig/ckie.pc && test -f /usr/lib/*/cmake/ckie/ckieConfig.cmake'
purgar libckie-dev

instalar libckie-componente1 libckie1
carrega libckie_componente.so.1
if na_raiz sh -c 'ldd /usr/lib/*/libckie_componente.so.1' | grep 'not found'; then exit 1; fi
purgar libckie-componente1 libckie_componente.so.1

instalar validador-ie libckie1 libckie-componente1
if na_raiz ldd /usr/bin/validador-ie | grep 'not found'; then exit 1; fi
[[ $(na_raiz validador-ie --version) == "validador-ie $versao" ]]
na_raiz test -f /usr/share/applications/validador-ie.desktop
purgar validador-ie

instalar libckie-componente-dev libckie1 libckie-dev libckie-componente1
na_raiz sh -c 'test -e /usr/lib/*/libckie_componente.so && test -f /usr/include/CKIE/TCKIE.h &&
  test -f /usr/lib/*/cmake/ckie/ckieComponenteTargets.cmake'
purgar libckie-componente-dev

# The SQL extensions, used there: a cluster of the root's own server, on a
# socket in /tmp, created as its postgres user; the sqlite3 shell loading the
# extension by its name.
instalar postgresql-15-validador-ie
usar_postgresql() {
  na_raiz setpriv --reuid=postgres --regid=postgres --init-groups sh -c '
    bin=/usr/lib/postgresql/15/bin
    $bin/initdb -D /tmp/dados -A trust >/tmp/initdb.log 2>&1 &&
    $bin/pg_ctl -D /tmp/dados -l /tmp/servidor.log -w -o "-c listen_addresses= -c unix_socket_directories=/tmp -c dynamic_shared_memory_type=mmap" start >/dev/null &&
    psql -X -q -v ON_ERROR_STOP=1 -At -h /tmp -d postgres \
      -c "CREATE EXTENSION validador_ie" -c "CREATE TABLE clientes (nome text, uf text, ie text)" \
      -c "ALTER TABLE clientes ADD CONSTRAINT ie_ok CHECK (ie_confere(uf, ie))" \
      -c "INSERT INTO clientes VALUES ('"'Padaria', 'SP', '790.443.516.292'"')" \
      -c "SELECT count(*), ie_motivo('"'AC', '07.229.710/282-37'"') FROM clientes"
    r=$?; $bin/pg_ctl -D /tmp/dados -m immediate stop >/dev/null 2>&1; [ $r -eq 0 ] || cat /tmp/initdb.log /tmp/servidor.log; exit $r'
}
[[ $(usar_postgresql) == "1|dígitos 1 e 2: esperado 01, encontrado 07" ]]
purgar postgresql-15-validador-ie
na_raiz test ! -e /usr/lib/postgresql/15/lib/validador_ie.so

instalar libckie-sqlite
carrega libckie_sqlite.so
na_raiz apt-get -q install -y --no-install-recommends sqlite3 >"$trabalho/apt.log" 2>&1 || { cat "$trabalho/apt.log"; exit 1; }
[[ $(na_raiz sqlite3 -cmd '.load libckie_sqlite' :memory: "SELECT ie_valida('SP', '790.443.516.292')") == 1 ]]
purgar libckie-sqlite libckie_sqlite.so

# The Python module: Debian's python3 and NumPy come with it, pandas and
# anything graphical do not.
instalar python3-validador-ie libckie1
sem_janela python3-validador-ie
grep -q -x python3-numpy <<<"$novos" || { echo "python3-validador-ie brought no python3-numpy"; exit 1; }
if grep -x -E 'python3-pandas|python3-dask' <<<"$novos"; then echo "python3-validador-ie brought pandas or dask"; exit 1; fi
[[ $(na_raiz python3 -c '
import sys, validador_ie as v
assert "pandas" not in sys.modules
print(v.valida("790.443.516.292", "SP"), list(v.valida_muitos(["0100482300112", None], "AC")),
      v.analisa("07.229.710/282-37", "AC")[1])') == "True [True, False] dígitos 1 e 2: esperado 01, encontrado 07" ]]
purgar python3-validador-ie
na_raiz test ! -e /usr/lib/python3/dist-packages/validador_ie
echo "each package installs alone on a clean root"
