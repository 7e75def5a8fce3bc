#!/usr/bin/env bash
# Start-up: time from launch to the first painted window, and peak resident
# memory, of validador-ie beside a bare Qt window with the same five widgets.
# Runs under Xvfb when it is installed, else on Qt's offscreen platform.
#   bench/partida.sh [RODADAS]
set -euo pipefail
cd "$(dirname "$0")/.."
rodadas=${1:-20}
bin=build/release
[[ -x $bin/bench/janela_nua && -x $bin/src/main/validador-ie ]] || { cmake --preset release >/dev/null; cmake --build --preset release; }

if command -v Xvfb >/dev/null && [[ -z ${DISPLAY:-} ]]; then
  # A display of its own: Xvfb picks a free one and writes its number to fd 3.
  tela=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tela" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$tela"' EXIT
  for _ in $(seq 100); do [[ -s $tela ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$tela")"
  sleep 0.5
  plataforma=xcb
else
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  plataforma=$QT_QPA_PLATFORM
fi

mediana() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
medir() {  # prints the median time (ms) and the median peak RSS (KiB)
  local programa=$1 saida
  saida=$(for _ in $(seq "$rodadas"); do VALIDADOR_IE_PARTIDA=$(date +%s%N) "$programa" 2>/dev/null; done)
  echo "$(cut -d' ' -f1 <<<"$saida" | mediana) $(cut -d' ' -f2 <<<"$saida" | mediana)"
}
read -r t_nua m_nua < <(medir $bin/bench/janela_nua)
read -r t_app m_app < <(medir $bin/src/main/validador-ie)
printf 'platform %s, median of %d runs\n' "$plataforma" "$rodadas"
printf '%-14s %8s ms  %8s KiB\n' "bare window" "$t_nua" "$m_nua" "validador-ie" "$t_app" "$m_app"
awk -v a="$t_app" -v b="$t_nua" -v c="$m_app" -v d="$m_nua" 'BEGIN {printf "ratio          %8.2f     %8.2f\n", a / b, c / d}'
