#!/usr/bin/env bash
# Runs a Qt Test program on a real X server (Xvfb) with a window manager
# (openbox), both started here and stopped at the end, for what only a window
# system shows and does: the titles it is given, input through it (xdotool).
# Exit status 77 (skipped) when they are not installed (scripts/dependencias.sh
# test installs them); under CI, where they are installed for this, 1.
#   tests/janela/x11.sh PROGRAMA [ARGUMENTOS...]
set -euo pipefail
for p in Xvfb openbox xprop xdotool; do
  command -v "$p" >/dev/null || { echo "x11.sh: $p is not installed" >&2; [[ ${CI:-} == true ]] && exit 1; exit 77; }
done

dir=$(mktemp -d)
pids=()
encerrar() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap encerrar EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/tela" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $dir/tela ]] && break; sleep 0.05; done
[[ -s $dir/tela ]] || { echo "x11.sh: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/tela")"

HOME=$dir openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do  # a window manager announces itself on the root window
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "x11.sh: openbox did not start" >&2; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
