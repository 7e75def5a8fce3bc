#!/usr/bin/env bash
# validador-ie.exe, the window, under wine as a clerk meets it: started from
# the zip's folder, driven with real input through the X server (xdotool:
# the pointer, clicks, keys), and read from outside as Windows' own tools
# read a window (tests/windows/espiar.c: its controls' texts and places, the
# focus, the boxes it opens). The cases of the Linux window's tests
# (tests/janela): the state typed, picked and named, a valid and an invalid
# number, the three boxes, the refusal and Escape, pastes whole or refused,
# --regras classicas; and its layout and font at 96 and 144 pixels per inch.
# Run by tests/windows/testar.sh, in its wine prefix and X server.
#   tests/windows/janela.sh PASTA_DO_ZIP VALIDAR_IE_DO_LINUX
set -euo pipefail
pasta=$(realpath "$1")
linux=$(realpath "$2")
fonte=$(realpath "$(dirname "$0")/../..")
trabalho=$(mktemp -d)
janela_pid=
encerrar() {
  [[ -n $janela_pid ]] && kill "$janela_pid" 2>/dev/null
  [[ -n ${ESPIA_PID:-} ]] && kill "$ESPIA_PID" 2>/dev/null
  rm -rf "$trabalho"
}
trap encerrar EXIT
falhas=0
falhou() { echo "FALHOU: janela: $*"; falhas=$((falhas + 1)); }

x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Werror -O1 "$fonte/tests/windows/espiar.c" -o "$trabalho/espiar.exe" -lgdi32
coproc ESPIA { wine "$trabalho/espiar.exe" 2>/dev/null; }
# One question to espiar.exe, its answer in $resposta.
perguntar() {
  echo "$*" >&"${ESPIA[1]}"
  IFS= read -r -t 60 resposta <&"${ESPIA[0]}" || resposta="(sem resposta)"
  resposta=${resposta%$'\r'}
}
# The next line of an answer of many.
proxima() {
  IFS= read -r -t 60 resposta <&"${ESPIA[0]}" || resposta="(sem resposta)"
  resposta=${resposta%$'\r'}
}
# Asks until the answer is `esperado` (the window takes its input in its own time).
esperar() {  # PERGUNTA ESPERADO
  for _ in $(seq 100); do
    perguntar "$1"
    [[ $resposta == "$2" ]] && return 0
    sleep 0.1
  done
  return 1
}
ver() {  # PERGUNTA ESPERADO CASO
  esperar "$1" "$2" || falhou "$3: $1 is «$resposta», not «$2»"
}

# The controls' rectangles on the screen: Edit, Button, ComboBox.
declare -A tela
abrir() {  # ARGUMENTS... (in the locale $localidade, when set)
  env ${localidade:+LC_ALL=$localidade} wine "$pasta/validador-ie.exe" "$@" &
  janela_pid=$!
  perguntar janela
  [[ $resposta == ok ]] || { falhou "validador-ie.exe $*: no window"; return 1; }
  tela=()
  perguntar telas
  while [[ $resposta != fim && $resposta != "(sem resposta)" ]]; do
    tela[${resposta%%|*}]=${resposta#*|}
    proxima
  done
}
fechar() {
  local s=0
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 100); do kill -0 "$janela_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$janela_pid" || s=$?
  janela_pid=
  [[ $s == 0 ]] || falhou "closed, the window's program ended with status $s"
}
# A click at `x` pixels into a control (its middle when not given).
clicar() {  # Edit|Button|ComboBox [X]
  local x y w h
  IFS=, read -r x y w h <<<"${tela[$1]}"
  xdotool mousemove "$((x + ${2:-$((w / 2))}))" "$((y + h / 2))" click 1
}
teclar() { xdotool type --delay 20 -- "$1"; }
tecla() { xdotool key --clearmodifiers "$@"; }
# "Checar" clicked: the caption and text of the box it opens, in $caixa;
# closed with Enter, as a user closes it.
checar() {
  clicar Button
  perguntar caixa
  caixa=$resposta
  tecla Return
  perguntar "sem caixa"
  [[ $resposta == ok ]] || falhou "the box «$caixa» did not close with Enter"
}
ver_caixa() {  # ESPERADA CASO
  checar
  [[ $caixa == "$1" ]] || falhou "$2: the box is «$caixa», not «$1»"
}
escolher() {  # the state typed into the list over its text
  clicar ComboBox 12
  tecla ctrl+a
  teclar "$1"
}
valida="IE Verdadeira|A IE fornecida foi validada."
invalida="IE Falsa|A IE fornecida não foi validada."
erro="Erro|Um erro foi encontrado no processo de validação."
recusa="Validador de IE|Invalid input value.  Use escape key to abandon changes."

echo "-- the window in the rules in force: its layout, its font, the field of PE"
abrir || exit 1
[[ $(xdotool search --name '^Validador de IE$' getwindowname) == "Validador de IE" ]] || falhou "no window titled Validador de IE on the X server"
tamanho() { eval "$(xdotool search --name '^Validador de IE$' getwindowgeometry --shell | grep -e WIDTH -e HEIGHT)"; echo "${WIDTH}x$HEIGHT"; }
[[ $(tamanho) == 330x62 ]] || falhou "client area $(tamanho), not 330x62"
# Places at 96 pixels per inch; the labels as wide as their text in Tahoma
# at 8 points (11 pixels, 13 high), measured as the window measures it.
ver_controles() {  # CASO "CLASSE|TEXTO|X,Y[,LARGURA,ALTURA]"...
  local caso=$1 i
  controles=()
  shift
  perguntar controles
  while [[ $resposta != fim && $resposta != "(sem resposta)" ]]; do controles+=("$resposta"); proxima; done
  for ((i = 1; i <= $#; i++)); do
    [[ ${controles[$((i - 1))]:-} == "${!i}"* ]] || falhou "$caso: control $i is «${controles[$((i - 1))]:-}», not «${!i}…»"
  done
}
ver_controles "at 96 pixels per inch" "Static|Inscrição estadual|8,8," "Edit|_______-__|8,24,177,21" \
  "Button|Checar|247,22,75,25" "Static|Estado|191,8," "ComboBox|PE|191,24,50,21"
for i in 0 3; do
  rotulo=${controles[$i]:-}
  texto=${rotulo#*|}
  perguntar medir "${texto%%|*}"
  [[ $rotulo == *",$resposta" ]] || falhou "label «$rotulo» is not its text's size in Tahoma at 8 points, $resposta"
done
ver foco campo "at start"
import -window root "$trabalho/janela.png" && cp "$trabalho/janela.png" "$fonte/build/windows/janela_wine.png"

echo "-- nothing typed; a changed, incomplete entry refused, Escape, then nothing to check"
ver_caixa "$erro" "nothing typed"
clicar Edit
teclar 12345
ver campo "12345__-__|5,5" "12345 typed"
ver_caixa "$recusa" "12345 typed, Checar"
ver foco campo "after the refusal"
ver campo "12345__-__|5,5" "after the refusal, the caret at the first blank"
# Every road out is refused: Tab, a click on the list, Enter in the field.
for saida in "tecla Tab" "clicar ComboBox 12" "tecla Return"; do
  $saida
  perguntar caixa
  [[ $resposta == "$recusa" ]] || falhou "$saida out of an incomplete entry: «$resposta»"
  tecla Return
  perguntar "sem caixa"
  ver foco campo "after $saida refused"
  ver lista PE "after $saida refused, the list as it was"
done
tecla Escape
ver campo "_______-__|0,0" "Escape"
ver_caixa "$erro" "after Escape"

echo "-- MG typed in the list; fourteen digits pasted, refused whole; its thirteen pasted"
escolher MG
ver lista MG "MG typed in the list"
ver campo "___.___.___/____|0,0" "MG's field"
perguntar copiar 06230790400811
clicar Edit
tecla ctrl+v
sleep 0.5
ver campo "___.___.___/____|0,0" "fourteen digits pasted into MG's thirteen: refused, never cut"
ver_caixa "$erro" "after the refused paste"
perguntar copiar "062.307.904/0081"
clicar Edit 20
tecla ctrl+v
ver campo "062.307.904/0081|16,16" "MG's number pasted"
ver_caixa "$valida" "062.307.904/0081"

echo "-- PE picked from the open list with the pointer; pasted after a click in the middle of the field"
IFS=, read -r _ _ largura _ <<<"${tela[ComboBox]}"
clicar ComboBox "$((largura - 8))"  # its button, at its right end
for _ in $(seq 50); do perguntar aberta 16; [[ $resposta == fechada ]] || break; sleep 0.1; done
if [[ $resposta == *,* ]]; then
  xdotool mousemove "${resposta%,*}" "${resposta#*,}" click 1
  ver lista PE "PE picked"
  ver campo "06.2.307.9040081-_|0,0" "PE picked: MG's digits kept, in the form that holds them"
else
  falhou "the list did not open: $resposta"
fi
clicar Edit
tecla ctrl+a BackSpace
ver campo "_______-__|0,0" "erased"
perguntar copiar 0321418-40
clicar Edit 90
ver campo "_______-__|0,0" "a click in the middle of the empty field: the caret at its start"
tecla ctrl+v
ver campo "0321418-40|10,10" "0321418-40 pasted"
ver_caixa "$valida" "0321418-40 pasted"

echo "-- PE's nine digits typed, valid; another check digit, invalid"
clicar Edit 20
tecla ctrl+a BackSpace
teclar 0321418-40
ver campo "0321418-40|10,10" "0321418-40 typed"
ver_caixa "$valida" "0321418-40"
ver campo "0321418-40|10,10" "after the check, the field as it was"
ver foco botao "after the check"
tecla Return  # presses the focused "Checar"
perguntar caixa
[[ $resposta == "$valida" ]] || falhou "Enter on the focused Checar: «$resposta»"
tecla Return
perguntar "sem caixa"
clicar Edit 30
tecla End BackSpace
teclar 1
ver campo "0321418-41|10,10" "the last digit typed anew"
ver_caixa "$invalida" "0321418-41"
# The tab order: the field, "Checar", the list; Shift+Tab back.
ver foco botao "after the check"
for passo in "Tab lista" "Tab campo" "Tab botao" "shift+Tab campo" "shift+Tab lista"; do
  tecla "${passo% *}"
  ver foco "${passo#* }" "$passo"
done

echo "-- the state by name in the list; Tab shows its code"
escolher "sao paulo"
ver lista "sao paulo" "sao paulo typed"
ver campo "032.141.841.___|0,0" "SP's field, the digits kept"
tecla Tab
ver lista SP "the list left: its code"
ver foco campo "Tab from the list"
teclar 790443516292
ver campo "790.443.516.292|15,15" "SP's number typed over the highlighted field"
ver_caixa "$valida" "790.443.516.292"
fechar

echo "-- AC's layout with the date separator of the user's locale: / here, . in German"
abrir || exit 1
escolher AC
ver campo "__.___.___/___-__|0,0" "AC's field"
fechar
localidade=de_DE.UTF-8 abrir || exit 1
escolher AC
ver campo "__.___.___.___-__|0,0" "AC's field in German"
fechar

echo "-- the classic window: PE's fourteen positions, s completes to sC, BA's nine digits refused, a plain field"
abrir --regras classicas || exit 1
ver campo "__._.___._______-_|0,0" "classic, at start"
clicar Edit
teclar 032141840
ver campo "03.2.141.840____-_|12,12" "classic, nine digits"
ver_caixa "$recusa" "classic, nine digits, Checar"
tecla Escape
escolher s
ver lista sC "classic, s typed"
ver campo "____|0,0" "classic, sC: the field of a code it does not know"
escolher BA
ver campo "______-__|0,0" "classic, BA"
clicar Edit
teclar 926693915
ver campo "926693-91|9,9" "classic, BA's nine digits in its eight positions"
ver_caixa "$invalida" "classic, BA 926693-91"
# A code that is none: the field as it was, "IE Falsa"; then pA, typed
# after it, gives the empty mask: a plain field holding the digits.
escolher XX
ver lista XX "classic, XX typed"
ver campo "926693-91|9,9" "classic, XX: the field as it was"
ver_caixa "$invalida" "classic, XX"
escolher p
ver lista pA "classic, p typed"
ver campo "92669391|0,0" "classic, pA after XX: a plain field"
clicar Edit
tecla End
teclar a
ver campo "92669391a|9,9" "classic, a plain field takes any character"
ver_caixa "$invalida" "classic, pA 92669391a"
fechar
abrir || exit 1
escolher BA
clicar Edit
teclar 926693915
ver campo "9266939-15|10,10" "in force, BA's nine digits"
ver_caixa "$valida" "in force, BA 9266939-15"
fechar

echo "-- at 144 pixels per inch: everything half as large again"
pixels() { wine reg add 'HKEY_CURRENT_CONFIG\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
pixels 144
abrir || exit 1
[[ $(tamanho) == 495x93 ]] || falhou "at 144 pixels per inch the client area is $(tamanho), not 495x93"
ver_controles "at 144 pixels per inch" "Static|Inscrição estadual|12,12," "Edit|_______-__|12,36,266,32" \
  "Button|Checar|371,33,113,38" "Static|Estado|287,12," "ComboBox|PE|287,36,75,32"
fechar
pixels 96

echo "-- --help, --version, a wrong option"
[[ $(wine "$pasta/validador-ie.exe" --version | tr -d '\r') == "validador-ie $(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' "$fonte/src/CKIE/versao.cmake")" ]] ||
  falhou "--version"
wine "$pasta/validador-ie.exe" /? | grep -q -- "--regras R" || falhou "/? gives no help"
s=0
wine "$pasta/validador-ie.exe" --regras novas 2>"$trabalho/erro" || s=$?
[[ $s == 2 && $(head -n 1 "$trabalho/erro") == "validador-ie: --regras é vigentes ou classicas" ]] || falhou "--regras novas: $s $(cat "$trabalho/erro")"

exit "$((falhas > 0))"
