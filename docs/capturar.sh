#!/usr/bin/env bash
# Takes the README's pictures of validador-ie on a real X server (Xvfb) with a
# window manager (openbox), driven from outside with xdotool: the window, and
# each verdict box with its caption in the title bar. Needs xvfb, openbox,
# xdotool, x11-utils and imagemagick.
#   docs/capturar.sh [PROGRAMA]
set -euo pipefail
cd "$(dirname "$0")"
programa=$(realpath "${1:-../build/release/src/main/validador-ie}")
dir=$(mktemp -d)
pids=()
trap 'kill "${app:-}" "${pids[@]}" 2>/dev/null || true; rm -rf "$dir"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/tela" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $dir/tela ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$dir/tela")"
HOME=$dir openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done

iniciar() {
  LC_ALL=C.UTF-8 "$programa" >/dev/null 2>&1 &
  app=$!
  janela=$(xdotool search --sync --onlyvisible --pid "$app" --name '^Validador de IE$' | head -n1)
  sleep 0.5
}
# A window and its title bar, as the window manager frames it.
capturar() {  # window id, output file
  local x y w h l r t b
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}')
  w=$(xwininfo -id "$1" | awk '/Width:/ {print $NF}')
  h=$(xwininfo -id "$1" | awk '/Height:/ {print $NF}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$dir/c.png"
  convert "$dir/c.png" -strip -define png:compression-level=9 "$2"
}
clicar() {  # x y within the window
  xdotool mousemove --window "$janela" "$1" "$2" click 1
}
checar() {  # state, digits, caption, output file
  clicar 215 34; xdotool key ctrl+a; xdotool type --delay 30 "$1"
  if [[ -n $2 ]]; then clicar 96 34; xdotool key Home; xdotool type --delay 30 "$2"; fi
  clicar 284 34
  local caixa
  caixa=$(xdotool search --sync --onlyvisible --name "^$3\$" | head -n1)
  sleep 0.4
  capturar "$caixa" "$4"
  xdotool key Return
  sleep 0.3
}

iniciar
checar PE '' 'Erro' caixa_erro.png
checar SP 790443516292 'IE Verdadeira' caixa_valida.png
checar SP 790443516293 'IE Falsa' caixa_invalida.png
kill "$app"; wait "$app" 2>/dev/null || true; sleep 0.5

iniciar
clicar 96 34; xdotool key Home; xdotool type --delay 30 032141840
sleep 0.3
capturar "$janela" janela.png
kill "$app"; wait "$app" 2>/dev/null || true; sleep 0.5
