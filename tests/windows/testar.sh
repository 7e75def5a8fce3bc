#!/usr/bin/env bash
# The Windows build as its users meet it, made from Debian: validar-ie.exe,
# validador-ie.exe (the window) and ckie.dll cross-compiled (preset windows),
# their zip and installer; then, under wine, the program from the zip
# answering byte for byte, status included, as the Linux validar-ie does (one
# thread and four, files, redirections and pipes, UTF-8 arguments and names, a
# path past 260 characters), Ctrl-C writing what was judged, the window
# driven through an X server (tests/windows/janela.sh), the installer and its
# shortcuts, and a C program linking ckie.dll from the zip.
#   tests/windows/testar.sh VALIDAR_IE_DO_LINUX
set -euo pipefail
fonte=$(realpath "$(dirname "$0")/../..")
# The window's test needs an X server with a window manager: the whole run
# goes under tests/janela/x11.sh, which starts both and stops them at the
# end, so that wine's desktop, made once per run, is on it.
x11=true
for p in Xvfb openbox xprop xdotool; do command -v "$p" >/dev/null || x11=false; done
if $x11 && [[ -z ${IE_SOB_X11:-} ]]; then
  IE_SOB_X11=1 exec "$fonte/tests/janela/x11.sh" "$0" "$@"
fi
linux=$(realpath "$1")
cd "$fonte"
trabalho=$(mktemp -d)
trap 'rm -rf "$trabalho"' EXIT
silencio() { "$@" >"$trabalho/log" 2>&1 || { cat "$trabalho/log"; return 1; }; }
falhas=0
falhou() { echo "FALHOU: $*"; falhas=$((falhas + 1)); }

echo "== Windows: cross-compiled with mingw-w64 (preset windows), with the page of the preset web"
if [[ ! -f build/web/validador-ie.html ]]; then
  silencio cmake --preset web
  silencio cmake --build --preset web -j "${IE_TAREFAS:-4}"
fi
silencio cmake --preset windows
silencio cmake --build --preset windows -j "${IE_TAREFAS:-4}"
build=$fonte/build/windows
versao=$(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' src/CKIE/versao.cmake)
objdump=x86_64-w64-mingw32-objdump
gcc=x86_64-w64-mingw32-gcc-posix

echo "== Windows: only Windows' own DLLs are needed"
for f in "$build/src/cli/validar-ie.exe" "$build/src/janela_windows/validador-ie.exe" "$build/src/CKIE/ckie.dll"; do
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | shell32.dll | advapi32.dll | user32.dll | gdi32.dll | comctl32.dll) ;;
      *) falhou "$(basename "$f") needs $dll" ;;
    esac
  done < <("$objdump" -p "$f" | sed -n 's/^\tDLL Name: //p')
done

echo "== Windows: ckie.dll exports the functions of ckie_c.h, and nothing else"
exportadas=$("$objdump" -p "$build/src/CKIE/ckie.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/ s/^\t\[ *[0-9]*\] //p')
declaradas=$(grep -oE '\bckie_[a-z_]+\(' src/CKIE/ckie_c.h | tr -d '(' | sort -u)
no_def=$(sed -n 's/^  \(ckie_[a-z_]*\)$/\1/p' src/CKIE/ckie.def | sort)
[[ $exportadas == "$declaradas" ]] || falhou "exported: $exportadas; declared: $declaradas"
[[ $no_def == "$declaradas" ]] || falhou "ckie.def: $no_def; declared: $declaradas"

echo "== Windows: the zip"
(cd "$build" && silencio cpack)
zip=$build/zip/validar-ie-$versao-win64.zip
(cd "$trabalho" && cmake -E tar xf "$zip")
pasta=$trabalho/validar-ie-$versao-win64
esperados="./LEIA-ME.txt ./LICENSE.txt ./ckie.dll ./include/ckie_c.h ./include/ckie_versao.h ./lib/ckie.def ./lib/libckie.dll.a"
esperados+=" ./licencas/expat.txt ./licencas/libzip.txt ./licencas/zlib.txt ./validador-ie.exe ./validador-ie.html ./validar-ie.exe"
esperados+=" ./x86/ckie.dll ./x86/libckie.dll.a"
cmp -s build/web/validador-ie.html "$pasta/validador-ie.html" || falhou "validador-ie.html is not the page of the preset web"
[[ $(cd "$pasta" && find . -type f | LC_ALL=C sort | tr '\n' ' ') == "$esperados " ]] ||
  falhou "the zip holds: $(cd "$pasta" && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
# For Notepad, old ones too: UTF-8 with its mark, every line ending in CR LF.
sem_marca() { tail -c +4 "$1" | tr -d '\r'; }
for texto in LEIA-ME.txt LICENSE.txt licencas/zlib.txt licencas/expat.txt licencas/libzip.txt; do
  [[ $(head -c 3 "$pasta/$texto" | od -An -tx1 | tr -d ' ') == efbbbf ]] || falhou "$texto does not begin with UTF-8's mark"
  [[ $(grep -c $'\r$' "$pasta/$texto") == $(wc -l <"$pasta/$texto") ]] || falhou "$texto has lines without CR LF"
done
cmp -s LICENSE <(sem_marca "$pasta/LICENSE.txt") || falhou "LICENSE.txt is not the tree's LICENSE"
cmp -s "$build/terceiros/fontes/libzip/LICENSE" <(sem_marca "$pasta/licencas/libzip.txt") ||
  falhou "licencas/libzip.txt is not libzip's LICENSE"
grep -q "Validador de IE $versao" "$pasta/LEIA-ME.txt" || falhou "LEIA-ME.txt does not name version $versao"

echo "== Windows: versions and icons; the 32-bit ckie.dll, its functions stdcall for VBA"
# The resource types at the top of each file's table: 3 icon, 14 its group,
# 16 version, 24 manifest.
tipos() { "$objdump" -p "$1" | sed -n '/The .rsrc Resource Directory/,/^$/ s/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' '; }
for f in validar-ie.exe:"3 e 10 18 " validador-ie.exe:"3 e 10 18 " ckie.dll:"3 e 10 " x86/ckie.dll:"3 e 10 "; do
  arquivo=${f%%:*}
  [[ $(tipos "$pasta/$arquivo") == "${f#*:}" ]] || falhou "$arquivo: resources $(tipos "$pasta/$arquivo")"
  strings -el "$pasta/$arquivo" | grep -qx "Validador de IE: .*" || falhou "$arquivo: no description"
  [[ $(strings -el "$pasta/$arquivo" | grep -A1 -x FileVersion | tail -n 1) == "$versao" ]] || falhou "$arquivo: not version $versao"
done
# The window's manifest: the themed controls, each monitor's pixels per inch.
for m in Microsoft.Windows.Common-Controls PerMonitorV2; do
  strings "$pasta/validador-ie.exe" | grep -q "$m" || falhou "validador-ie.exe: its manifest does not name $m"
done
[[ $(file -b "$pasta/x86/ckie.dll") == "PE32 executable (DLL)"*"Intel 80386"* ]] || falhou "x86/ckie.dll: $(file -b "$pasta/x86/ckie.dll")"
exportadas32=$(i686-w64-mingw32-objdump -p "$pasta/x86/ckie.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/ s/^\t\[ *[0-9]*\] //p')
[[ $exportadas32 == "$declaradas" ]] || falhou "x86/ckie.dll exports: $exportadas32"
# stdcall, as its decorated names in the unstripped build tell (_ckie_validar@12).
chamadas=$(i686-w64-mingw32-objdump -t "$build/ckie32/ckie/ckie.dll" | sed -n 's/.* _\(ckie_[a-z_]*\)@[0-9]*$/\1/p' | sort -u)
[[ $chamadas == "$declaradas" ]] || falhou "x86/ckie.dll: not stdcall: $(comm -13 <(echo "$chamadas") <(echo "$declaradas") | tr '\n' ' ')"
for dll in "$pasta/x86/ckie.dll"; do
  while read -r d; do
    case ${d,,} in kernel32.dll | msvcrt.dll) ;; *) falhou "x86/ckie.dll needs $d" ;; esac
  done < <(i686-w64-mingw32-objdump -p "$dll" | sed -n 's/^\tDLL Name: //p')
done

# wine, in a prefix of its own kept in build/ (made once, by wineboot: some
# seconds), with no window, no Gecko or Mono to install, and the arguments in
# UTF-8.
export WINEPREFIX=$fonte/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
fim() {
  tmux -L "validar-ie-$$" kill-server 2>/dev/null || true  # this test's own
  wineserver -k 2>/dev/null || true  # this prefix's server alone
  rm -rf "$trabalho"
}
trap fim EXIT
inicio=$SECONDS
iniciar() {
  command -v wine >/dev/null || { echo "no wine on the PATH"; return 1; }
  wineserver -k || true  # one left by a run stopped midway: this prefix's alone
  { [[ -f $WINEPREFIX/system.reg ]] || { timeout 300 wineboot -i && timeout 120 wineserver -w; }; } &&
    # One server for every run, till the end: a run that starts one now and
    # then ends killed (status 137) after all its work.
    wineserver -p </dev/null >/dev/null 2>&1 && timeout 120 wine cmd.exe /c exit 0
}
# A prefix left half made (a run stopped during wineboot) is made anew.
if ! iniciar >"$trabalho/log" 2>&1 && ! { wineserver -k; rm -rf "$WINEPREFIX"; iniciar; } >"$trabalho/log" 2>&1; then
  # In CI wine is installed for this test: one that cannot run fails.
  if [[ ${CI:-} == true ]]; then
    echo "FALHOU: wine cannot start, so validar-ie.exe and ckie.dll were built and checked but not run:"
    cat "$trabalho/log"
    exit 1
  fi
  echo "SKIP: wine cannot start here, so validar-ie.exe and ckie.dll were built and checked but not run:"
  cat "$trabalho/log"
  exit "$((falhas > 0))"
fi
echo "(wine started in $((SECONDS - inicio)) s)"
exe=$pasta/validar-ie.exe

# Runs both programs with the same arguments and input: `arquivo` with the
# input as a redirected file, `cano` through a pipe, `nada` from /dev/null.
comparar() {
  local como=$1 entrada=$2
  shift 2
  local s_linux=0 s_windows=0
  case $como in
    arquivo | nada)
      "$linux" "$@" <"$entrada" >"$trabalho/linux.out" 2>"$trabalho/linux.err" || s_linux=$?
      wine "$exe" "$@" <"$entrada" >"$trabalho/windows.out" 2>"$trabalho/windows.err" || s_windows=$?
      ;;
    cano)
      cat "$entrada" | "$linux" "$@" >"$trabalho/linux.out" 2>"$trabalho/linux.err" || s_linux=$?
      cat "$entrada" | wine "$exe" "$@" >"$trabalho/windows.out" 2>"$trabalho/windows.err" || s_windows=$?
      ;;
  esac
  if [[ $s_linux != "$s_windows" ]] || ! cmp -s "$trabalho/linux.out" "$trabalho/windows.out" ||
     ! cmp -s "$trabalho/linux.err" "$trabalho/windows.err"; then
    falhou "validar-ie $* ($como): status $s_linux and $s_windows"
    diff <(od -c "$trabalho/linux.out") <(od -c "$trabalho/windows.out") | head -n 6 || true
    diff "$trabalho/linux.err" "$trabalho/windows.err" | head -n 6 || true
  fi
}

echo "== Windows under wine: single checks, making and formatting, errors"
casos=(
  "SP 790.443.516.292" "--explica AC 01.649.858/463-84" "SP ISENTO" "XX ISENTO" "--mascara PE"
  "--gera BA 3 --semente 7" "--gera SP 500 --semente 11 --so-digitos" "--gera=RS 40 --semente=5 --regras classicas"
  "--detecta 0722971028236" "--formata PE 18100100000049" "--formata SP P011004243002" "--formata PE 123"
  "--regras classicas PE 0321418-40" "--explica SP P-01100424.4/002" "SP ..." "--version"
  "--opcao-desconhecida" "SP" "nao_existe.csv" "-j 0 -" "SP 1 2"
)
cd "$trabalho"  # where no file is named SP
for c in "${casos[@]}"; do
  read -ra args <<<"$c"
  comparar nada /dev/null "${args[@]}"
done
cd "$fonte"

echo "== Windows under wine: the spreadsheets, from the file, a redirection and a pipe, on one thread and four"
cd tests/cli/planilhas
# Every fixture of the program's tests (casos.tsv: FILE, its output, status, options).
mapfile -t planilhas < <(grep -v -e '^#' -e '^$' casos.tsv)
for p in "${planilhas[@]}"; do
  IFS=$'\t' read -ra campos <<<"$p"
  arquivo=${campos[0]}
  opcoes=("${campos[@]:3}")
  for j in 1 4; do
    comparar nada /dev/null -j "$j" "${opcoes[@]}" "$arquivo"
    comparar arquivo "$arquivo" -j "$j" "${opcoes[@]}" -
    comparar cano "$arquivo" -j "$j" "${opcoes[@]}" -
  done
done
cd "$fonte"

echo "== Windows under wine: the workbooks, read and written as on Linux"
# Each case of pastas.tsv run by both programs in a folder of their own: the
# status, both outputs and the file written the same (a workbook's parts
# compared one by one: its zip's dates are the time it was written).
mapfile -t pastas < <(grep -v -e '^#' -e '^$' tests/cli/planilhas/pastas.tsv)
for lado in linux windows; do
  mkdir -p "$trabalho/$lado"
  (cd tests/cli/planilhas && cp clientes.xlsx prefixada.xlsx clientes.ods clientes_libreoffice.xlsx cortada.xlsx \
    antiga.xls senha.ods texto.docx "$trabalho/$lado/")
done
for p in "${pastas[@]}"; do
  IFS=$'\t' read -ra campos <<<"$p"
  arquivo=${campos[0]} saida=${campos[1]}
  args=("$arquivo" "${campos[@]:3}")
  [[ $saida != - ]] && args+=(-o "$saida")
  s_linux=0 s_windows=0
  (cd "$trabalho/linux" && "$linux" "${args[@]}" </dev/null >../linux.out 2>../linux.err) || s_linux=$?
  (cd "$trabalho/windows" && wine "$exe" "${args[@]}" </dev/null >../windows.out 2>../windows.err) || s_windows=$?
  igual=true
  [[ $s_linux == "$s_windows" ]] && cmp -s "$trabalho/linux.out" "$trabalho/windows.out" &&
    cmp -s "$trabalho/linux.err" "$trabalho/windows.err" || igual=false
  if [[ $saida != - && ( -e $trabalho/linux/$saida || -e $trabalho/windows/$saida ) ]]; then
    python3 - "$trabalho/linux/$saida" "$trabalho/windows/$saida" <<'PY' || igual=false
import sys, zipfile
a, b = sys.argv[1:]
if not zipfile.is_zipfile(a):
    sys.exit(open(a, "rb").read() != open(b, "rb").read())
def partes(n):
    with zipfile.ZipFile(n) as z:
        return [(i.filename, i.compress_type, i.CRC, z.read(i)) for i in z.infolist()]
sys.exit(partes(a) != partes(b))
PY
    rm -f "$trabalho/linux/$saida" "$trabalho/windows/$saida"
  fi
  [[ $(ls "$trabalho/windows" | wc -l) == 8 ]] || igual=false  # nothing left behind
  $igual || {
    falhou "validar-ie ${args[*]}: status $s_linux and $s_windows"
    diff "$trabalho/linux.err" "$trabalho/windows.err" | head -n 6 || true
  }
done

echo "== Windows under wine: a file of many blocks, -j 4 and the default (every processor) as -j 1"
grande=$trabalho/grande.csv
{
  echo "Código;Razão Social;IE;UF"
  for uf in SP MG BA PE RS PR; do
    "$linux" --gera "$uf" 40000 --semente 3 |
      awk -v uf="$uf" '{ if (NR % 7 == 0) $0 = $0 "1"; printf "%d;\"Loja %d; Filial\";%s;%s\r\n", NR, NR, $0, uf }'
  done
} >"$grande"
[[ $(stat -c %s "$grande") -gt $((4 << 20)) ]] || falhou "the large file is not over 4 MiB"
"$linux" -j 1 --explica "$grande" >"$trabalho/um.out" 2>"$trabalho/um.err" || true
for args in "-j 4 --explica $grande" "--explica $grande" "-j 4 --explica -"; do
  read -ra a <<<"$args"
  s=0
  wine "$exe" "${a[@]}" <"$grande" >"$trabalho/windows.out" 2>"$trabalho/windows.err" || s=$?
  [[ $s == 1 ]] || falhou "validar-ie $args: status $s"
  cmp -s "$trabalho/um.out" "$trabalho/windows.out" || falhou "validar-ie $args: not the output of -j 1"
  cmp -s "$trabalho/um.err" "$trabalho/windows.err" || falhou "validar-ie $args: $(cat "$trabalho/windows.err")"
done
s=0
head -c 3000000 "$grande" | wine "$exe" -j 4 --explica - >"$trabalho/windows.out" 2>/dev/null || s=$?
head -c 3000000 "$grande" | "$linux" -j 1 --explica - >"$trabalho/linux.out" 2>/dev/null || true
cmp -s "$trabalho/linux.out" "$trabalho/windows.out" || falhou "-j 4 through a pipe: not the output of -j 1"

echo "== Windows under wine: UTF-8 in arguments and file names, a path past 260 characters"
longa=$trabalho
for parte in "Relatórios de conferência da contabilidade" "Inscrições estaduais dos clientes de São Paulo" \
             "Exportações do ERP em planilhas CSV e TSV" "Março de dois mil e vinte e seis, segunda quinzena" \
             "Conferência feita pelo escritório de contabilidade" "Cópias de segurança"; do
  longa=$longa/$parte
done
mkdir -p "$longa"
printf 'Nº;Razão;Número da inscrição;Unidade da Federação\r\n1;Açaí & Cia;790.443.516.292;SP\r\n2;Pão;0722971028237;AC\r\n' \
  >"$longa/ação.csv"
caminho=$longa/ação.csv
[[ $(printf '%s' "Z:$caminho" | iconv -f UTF-8 -t UTF-16LE | wc -c) -gt 520 ]] || falhou "the path is not past 260 characters"
comparar nada /dev/null --uf "Unidade da Federação" --ie "Número da inscrição" --explica "$caminho"
comparar nada /dev/null --uf "Unidade da Federação" --ie "Número da inscrição" -j 4 "$caminho"
grep -q valida "$trabalho/windows.out" || falhou "the accented columns were not found"
comparar nada /dev/null "Não existe.csv"

echo "== Windows under wine: Ctrl-C writes what was judged, on one thread and four"
# wine turns the SIGINT sent to its process into the console's Ctrl-C event.
# An endless input, as on Linux: a read of a pipe under wine waits for its
# buffer to fill, so a record fed slowly would not be judged before its end.
for j in 1 4; do
  s=0
  yes 'RJ;12345674' | wine "$exe" -j "$j" - >"$trabalho/sinal.out" 2>"$trabalho/sinal.err" &
  pid=$!
  for _ in $(seq 600); do
    [[ $(stat -c %s "$trabalho/sinal.out") -gt 300000 ]] && break
    sleep 0.05
  done
  kill -INT "$pid"
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null && falhou "-j $j, Ctrl-C: still running 30 s later"
  wait "$pid" || s=$?
  [[ $s == 130 ]] || falhou "-j $j, Ctrl-C: status $s"
  registros=$(wc -l <"$trabalho/sinal.out")
  inteiros=$(grep -cx 'RJ;12345674;valida' "$trabalho/sinal.out" || true)
  [[ $registros -gt 0 && $inteiros == "$registros" && $(tail -c 1 "$trabalho/sinal.out" | od -An -c) == *'\n' ]] ||
    falhou "-j $j, Ctrl-C: $inteiros whole records of $registros lines"
  [[ $(cat "$trabalho/sinal.err") == "validar-ie: $registros linhas: $registros valida, 0 invalida, 0 erro, 0 isento
validar-ie: interrompido por Ctrl-C" ]] || falhou "-j $j, Ctrl-C: $(cat "$trabalho/sinal.err")"
done

echo "== Windows under wine: the words of Windows"
# The help of this build, also as /?: Ctrl-C, not the signals of Linux.
wine "$exe" --help >"$trabalho/ajuda" 2>&1 || falhou "--help: status $?"
wine "$exe" /? >"$trabalho/ajuda2" 2>&1 || falhou "/?: status $?"
cmp -s "$trabalho/ajuda" "$trabalho/ajuda2" || falhou "/? is not --help"
grep -q "interrompido por Ctrl-C, 130" "$trabalho/ajuda" || falhou "--help does not speak of Ctrl-C"
grep -q -e SIGPIPE -e "INT, TERM" "$trabalho/ajuda" && falhou "--help speaks of the signals of Linux"
grep -q -- "-h, --help, /?" "$trabalho/ajuda" || falhou "--help does not name /?"
# A folder; a file another program holds open, to read and as -o's target;
# a pipe closed by its reader. (segurar.exe holds a file open, shared with
# no one, until its input ends.)
"$gcc" -std=c11 -Wall -Wextra -Werror -municode tests/windows/segurar.c -o "$trabalho/segurar.exe"
cd "$trabalho"
mkdir -p "uma pasta"
cp "$fonte/tests/cli/planilhas/clientes.xlsx" clientes.xlsx
printf 'SP;790443516292\n' >segura.csv
printf 'x' >segura.xlsx
esperar_palavras() {  # ARGS... -- what stderr says
  local args=() s=0
  while [[ $1 != -- ]]; do args+=("$1"); shift; done
  shift
  wine "$exe" "${args[@]}" </dev/null >/dev/null 2>"$trabalho/palavras.err" || s=$?
  [[ $s == 2 && $(cat "$trabalho/palavras.err") == "$1" ]] || falhou "validar-ie ${args[*]}: $s, $(cat "$trabalho/palavras.err")"
}
esperar_palavras "uma pasta" -- "validar-ie: não foi possível abrir uma pasta: é uma pasta, não um arquivo"
{ sleep 20; } | wine "$trabalho/segurar.exe" segura.csv segura.xlsx &
segurando=$!
for _ in $(seq 100); do [[ -f segurando ]] && break; sleep 0.1; done
[[ -f segurando ]] || falhou "segurar.exe did not start"
esperar_palavras segura.csv -- "validar-ie: não foi possível abrir segura.csv: o arquivo está aberto em outro programa"
esperar_palavras clientes.xlsx -o segura.xlsx -- "validar-ie: 5 linhas: 2 valida, 2 invalida, 0 erro, 1 isento
validar-ie: erro ao escrever segura.xlsx: o arquivo está aberto em outro programa"
ls segura.xlsx.* 2>/dev/null && falhou "-o over a file held open left its temporary behind"
kill "$segurando" 2>/dev/null || true
wait "$segurando" 2>/dev/null || true
{ s=0; wine "$exe" --gera SP 2000000 2>"$trabalho/cano.err" || s=$?; echo "$s" >"$trabalho/cano.status"; } | head -n 1 >/dev/null
[[ $(cat "$trabalho/cano.status") == 2 &&
   $(cat "$trabalho/cano.err") == "validar-ie: erro ao escrever: a saída foi fechada pelo programa que a lia" ]] ||
  falhou "a closed pipe: $(cat "$trabalho/cano.status") $(cat "$trabalho/cano.err")"
grep -q -i -e "denied" -e "error" -e "pipe" "$trabalho/cano.err" "$trabalho/palavras.err" && falhou "English in a message"
cd "$fonte"

echo "== Windows under wine: a console, as a clerk's (tmux's terminal)"
# The records of a Windows-1252 file read right in a console; started with
# no argument in a console of its own (as a double-click starts it), how to
# use it, until Enter.
tmux_=(tmux -u -L "validar-ie-$$" -f /dev/null)
tela() { "${tmux_[@]}" capture-pane -p -t teste; }
esperar_tela() {  # TEXT: waits up to 30 s for it on the screen
  for _ in $(seq 300); do tela | grep -qF -- "$1" && return 0; sleep 0.1; done
  return 1
}
"${tmux_[@]}" new-session -d -s teste -x 150 -y 40 \
  "cd '$fonte/tests/cli/planilhas' && wine '$exe' cp1252.csv; echo \"fim: \$?\"; sleep 60"
esperar_tela "fim: 1" || falhou "cp1252.csv in a console: $(tela)"
tela | grep -qF "Açougue São João;790.443.516.292;São Paulo;entrega às 7h;valida" ||
  falhou "cp1252.csv in a console does not read right: $(tela | head -n 3)"
"${tmux_[@]}" kill-session -t teste
"${tmux_[@]}" new-session -d -s teste -x 150 -y 40 "wine '$exe'; echo \"fim: \$?\"; sleep 60"
esperar_tela "Tecle Enter para fechar esta janela." || falhou "no argument, its own console: $(tela)"
sleep 1
tela | grep -q "fim:" && falhou "no argument, its own console: it did not wait for Enter"
"${tmux_[@]}" send-keys -t teste Enter
esperar_tela "fim: 0" || falhou "no argument, its own console: Enter did not end it: $(tela)"
tela | grep -qF "validar-ie clientes.xlsx -o conferidos.xlsx" || falhou "no argument, its own console: $(tela)"
"${tmux_[@]}" kill-server

echo "== Windows under wine: the window, validador-ie.exe, driven through the X server"
if [[ -n ${IE_SOB_X11:-} ]]; then
  inicio=$SECONDS
  tests/windows/janela.sh "$pasta" "$linux" || falhou "the window (above)"
  echo "(the window's cases in $((SECONDS - inicio)) s)"
elif [[ ${CI:-} == true ]]; then
  falhou "no X server with a window manager (xvfb, openbox, x11-utils, xdotool), so the window was not tried"
else
  echo "SKIP: the window needs Xvfb, openbox, xprop and xdotool (scripts/dependencias.sh test installs them)"
fi

echo "== Windows under wine: the installer, for the user alone, installed and removed"
# What is on the user's side of the prefix, and in the user's registry.
usuario() {
  (cd "$WINEPREFIX/drive_c/users" && find . | grep -v -e '/Temp/' -e '/Temp$' | LC_ALL=C sort)
  wine reg query 'HKCU\Environment' 2>&1 | grep -iv -e '^ *te\?mp ' || true
  wine reg query 'HKCU\Software\Validador de IE' 2>&1 || true
}
msi=$build/validador-ie-$versao.msi
pasta_do_usuario() { winepath -u "$(wine cmd /c "echo %$1%" | tr -d '\r\n')" | tr -d '\n'; }
menu="$(pasta_do_usuario APPDATA)/Microsoft/Windows/Start Menu/Programs/Validador de IE"
instalada="$(pasta_do_usuario LOCALAPPDATA)/Programs/Validador de IE"
usuario >"$trabalho/antes"
wine msiexec /i "$msi" /qn || falhou "msiexec /i: status $?"
for f in validar-ie.exe validador-ie.exe ckie.dll validador-ie.html LEIA-ME.txt LICENSE.txt licencas/zlib.txt licencas/expat.txt licencas/libzip.txt; do
  [[ -f $instalada/$f ]] || falhou "installed: no $f"
done
# The window from its Start-menu shortcut: the installed program opens it.
atalho="$menu/Validador de IE.lnk"
if [[ ! -f $atalho ]]; then
  falhou "no shortcut to the window: $(ls "$menu" 2>&1)"
elif ! strings -el "$atalho" | grep -qx validador-ie.exe; then
  falhou "the window's shortcut does not open validador-ie.exe"
elif [[ -n ${IE_SOB_X11:-} ]]; then
  wine start /unix "$atalho"
  janela=$(timeout 30 xdotool search --sync --name '^Validador de IE$' | head -n 1 || true)
  if [[ -z $janela ]]; then
    falhou "the window's shortcut opens no window"
  else
    [[ $(tr '\0' ' ' </proc/"$(xdotool getwindowpid "$janela")"/cmdline) == *"Programs\Validador de IE\validador-ie.exe"* ]] ||
      falhou "the shortcut opens $(tr '\0' ' ' </proc/"$(xdotool getwindowpid "$janela")"/cmdline)"
    xdotool windowactivate --sync "$janela" key --clearmodifiers alt+F4
    for _ in $(seq 100); do xdotool search --name '^Validador de IE$' >/dev/null || break; sleep 0.1; done
    xdotool search --name '^Validador de IE$' >/dev/null && falhou "the window opened by its shortcut did not close"
  fi
fi
[[ -f "$menu/Validador de IE no navegador.lnk" ]] || falhou "no shortcut to the page: $(ls "$menu" 2>&1)"
strings -el "$menu/Validador de IE no navegador.lnk" | grep -qx validador-ie.html || falhou "the page's shortcut does not open it"
# On the PATH of a new process, from the user's environment.
[[ $(wine cmd /c "validar-ie --version" 2>&1 | tr -d '\r') == "validar-ie $versao" ]] ||
  falhou "validar-ie is not on the user's PATH: $(wine reg query 'HKCU\Environment' 2>&1)"
wine msiexec /x "$msi" /qn || falhou "msiexec /x: status $?"
usuario >"$trabalho/depois"
diff "$trabalho/antes" "$trabalho/depois" >"$trabalho/sobras" || falhou "removed, it left: $(head -n 20 "$trabalho/sobras")"

echo "== Windows under wine: a C11 program linking ckie.dll, through its import library and through ckie.def"
casos=$fonte/tests/consumidor/casos.c
"$fonte/tests/consumidor/com_respostas.sh" > "$trabalho/respostas.tsv"  # its cases and the table every face answers
"$gcc" -std=c11 -Wall -Wextra -Werror -I"$pasta/include" "$casos" -L"$pasta/lib" -lckie -o "$pasta/casos_c.exe"
x86_64-w64-mingw32-dlltool -d "$pasta/lib/ckie.def" -l "$trabalho/ckie_def.a"
"$gcc" -std=c11 -I"$pasta/include" "$casos" "$trabalho/ckie_def.a" -o "$pasta/casos_def.exe"
for c in casos_c casos_def; do
  grep -q "DLL Name: ckie.dll" <("$objdump" -p "$pasta/$c.exe") || falhou "$c.exe does not load ckie.dll"
  (cd "$trabalho" && wine "$pasta/$c.exe" respostas.tsv) || falhou "$c.exe"
done

echo "SKIP: C# under wine needs Wine Mono, which Debian does not package (C# runs on mono against libckie.so.1 in the consumer tests)"

if ((falhas > 0)); then
  echo "Windows: $falhas failed"
  exit 1
fi
echo "Windows: every check passed"
