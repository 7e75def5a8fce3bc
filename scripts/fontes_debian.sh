#!/usr/bin/env bash
# Fetches and unpacks, with Debian's patches applied, the source packages of
# the libraries that the Linux build links, in the versions installed here:
# the Windows build cross-compiles the same code (cmake/terceiros.cmake).
#   scripts/fontes_debian.sh DESTINO PACOTE...   e.g. DESTINO zlib1g-dev libexpat1-dev libzip-dev
# Each source goes to DESTINO/NOME (NOME the source package's), with
# DESTINO/NOME.versao holding its version; one already there in that
# version is kept. apt checks what it downloads against Debian's signed
# indexes. When no deb-src entry is configured, one is added beside each
# deb entry of the system's (as root, or through sudo), and apt's lists are
# brought up to date.
set -euo pipefail
destino=$1
shift
mkdir -p "$destino"
destino=$(realpath "$destino")

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt=(apt-get -qq -o DPkg::Lock::Timeout=900)
# As root, apt downloads as root into the folder (its user _apt may not reach it).
[[ $(id -u) -eq 0 ]] && apt+=(-o APT::Sandbox::User=root)

habilitar_fontes() {
  local novo=/etc/apt/sources.list.d/fontes-deb-src
  echo "Adding deb-src entries beside the system's deb entries ($novo.*)" >&2
  # deb822 files: each stanza of Types deb again, as deb-src.
  local f stanzas="" linhas=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f && $f != "$novo.sources" ]] || continue
    stanzas+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Enabled: *no/ { next }
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Types:[^\n]*deb-src/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f")
  done
  # One-line files: each "deb" line again as "deb-src".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f && $f != "$novo.list" ]] || continue
    linhas+=$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f")$'\n'
  done
  [[ -n ${stanzas// /} || -n ${linhas//[[:space:]]/} ]] || { echo "no deb entry in apt's sources to add deb-src beside" >&2; return 1; }
  if [[ -n ${stanzas// /} ]]; then printf '%s\n' "$stanzas" | "${sudo[@]}" tee "$novo.sources" >/dev/null; fi
  if [[ -n ${linhas//[[:space:]]/} ]]; then printf '%s' "$linhas" | "${sudo[@]}" tee "$novo.list" >/dev/null; fi
  "${sudo[@]}" "${apt[@]}" update
}

# Each package's source package and version, as dpkg has them installed.
declare -A versoes
for pacote in "$@"; do
  read -r nome versao < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$pacote")
  versoes[$nome]=$versao
done

for nome in "${!versoes[@]}"; do
  versao=${versoes[$nome]}
  if [[ -f $destino/$nome.versao && $(<"$destino/$nome.versao") == "$versao" && -d $destino/$nome ]]; then
    continue
  fi
  if ! resposta=$("${apt[@]}" source --print-uris "$nome=$versao" 2>&1) && [[ $resposta == *deb-src* ]]; then
    habilitar_fontes
  fi
  pedido=$nome=$versao
  if ! "${apt[@]}" source --print-uris "$pedido" >/dev/null 2>&1; then
    # A security update since this machine's install: its source has left
    # the archive, replaced by the newer one that a fresh machine installs.
    pedido=$nome
    echo "warning: the source of $nome $versao, installed here, is no longer in the archive: using the newest" \
      "(apt-get upgrade brings the Linux build to it)" >&2
  fi
  baixados=$destino/$nome.baixados
  rm -rf "$baixados" "$destino/$nome" "$destino/$nome.versao"
  mkdir -p "$baixados"
  (cd "$baixados" && "${apt[@]}" source --download-only "$pedido")
  # The signature of the .dsc is not looked for: apt checked every file's
  # hash against the signed index it came from.
  dpkg-source -q --no-check --no-copy -x "$baixados"/*.dsc "$destino/$nome" >/dev/null
  rm -rf "$baixados"
  echo "$versao" >"$destino/$nome.versao"
done
