# Sourced by the scripts that need a throw-away PostgreSQL server: a cluster
# in a temporary directory, on a Unix socket there only, run by an
# unprivileged user (nobody, when the caller is root: the server refuses to
# run as root). The caller's EXIT trap calls servidor_para.
#   servidor_copia RAIZ            the system's server in RAIZ, its binaries copied (each finds
#                                  its tree from where it lies) and the rest linked, so that an
#                                  extension can be put there (DESTDIR, dpkg-deb -x) and nothing
#                                  is installed on the machine
#   servidor_inicia BINDIR DIR [SETTING...]
#                                  initdb and start in DIR, with -c SETTING (name=value) too;
#                                  exports PGHOST, PGPORT, PGUSER
#   servidor_para                  stops it, when started
#   como_dono COMMAND...           runs COMMAND as the server's owner
pg_config=${PG_CONFIG:-pg_config}

como_dono() { "$@"; }
if [[ $(id -u) -eq 0 ]]; then
  como_dono() { setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all env HOME=/nonexistent "$@"; }
fi

servidor_copia() {
  local raiz=$1 bindir pkglibdir sharedir f
  bindir=$($pg_config --bindir) pkglibdir=$($pg_config --pkglibdir) sharedir=$($pg_config --sharedir)
  mkdir -p "$raiz$bindir" "$raiz$pkglibdir" "$raiz$sharedir/extension"
  cp "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl" "$raiz$bindir/"
  for f in "$pkglibdir"/* "$sharedir"/* "$sharedir"/extension/*; do
    [[ $f == "$sharedir/extension" || $(basename "$f") == validador_ie* || -e $raiz$f ]] || ln -s "$f" "$raiz$f"
  done
}

servidor_inicia() {
  _servidor_bindir=$1 _servidor_dados=$2/dados
  local s opcoes="-c listen_addresses='' -c unix_socket_directories='$2/sock' -c port=5432"
  opcoes+=" -c max_worker_processes=8 -c fsync=off"
  for s in "${@:3}"; do opcoes+=" -c $s"; done
  mkdir -p "$2/sock"
  chmod 755 "$2"
  [[ $(id -u) -eq 0 ]] && chown -R nobody:nogroup "$2"
  (cd "$2" && como_dono "$_servidor_bindir/initdb" -D "$_servidor_dados" -U ie --auth=trust -E UTF8 --locale=C.UTF-8 -N \
    >"$2/initdb.log" 2>&1) || { cat "$2/initdb.log"; return 1; }
  (cd "$2" && como_dono "$_servidor_bindir/pg_ctl" -D "$_servidor_dados" -l "$2/servidor.log" -w -t 60 \
    -o "$opcoes" start >/dev/null) || { cat "$2/servidor.log"; return 1; }
  export PGHOST=$2/sock PGPORT=5432 PGUSER=ie
}

servidor_para() {
  [[ -n ${_servidor_dados:-} && -f $_servidor_dados/postmaster.pid ]] &&
    como_dono "$_servidor_bindir/pg_ctl" -D "$_servidor_dados" -m immediate stop >/dev/null 2>&1
  return 0
}
