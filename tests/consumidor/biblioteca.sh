#!/usr/bin/env bash
# Checks a built or packaged libckie.so.1 as a loader and a linker meet it:
# it exports exactly the public API of src/CKIE/simbolos.txt (a symbol of the
# engine's insides, of the standard library or of a lambda fails it), each
# under CKIE_1.0; it has no GNU_UNIQUE symbol; and dlclose unloads it.
#   tests/consumidor/biblioteca.sh LIBCKIE.SO.1 CFLAGS_DOS_CABECALHOS TRABALHO
set -euo pipefail
fonte=$(realpath "$(dirname "$0")/../..")
biblioteca=$(realpath -s "$1")
read -r -a cabecalhos <<<"$2"  # -I... for ckie_c.h and ckie_versao.h
trabalho=$3
mkdir -p "$trabalho"

grep -v '^#' "$fonte/src/CKIE/simbolos.txt" >"$trabalho/esperados"
nm -D --defined-only -C --with-symbol-versions "$biblioteca" | cut -d' ' -f2- | LC_ALL=C sort >"$trabalho/exportados"
if ! diff -u "$trabalho/esperados" "$trabalho/exportados"; then
  echo "$biblioteca exports other symbols than src/CKIE/simbolos.txt lists (- listed, + exported)"
  exit 1
fi
if readelf --dyn-syms -W "$biblioteca" | grep -w UNIQUE; then
  echo "$biblioteca has a GNU_UNIQUE symbol: dlclose would never unload it"
  exit 1
fi
cc -std=c11 -Wall -Wextra -Wpedantic -Werror "${cabecalhos[@]}" -o "$trabalho/descarregar" \
  "$fonte/tests/consumidor/descarregar.c" -ldl
"$trabalho/descarregar" "$biblioteca"
echo "$biblioteca: $(wc -l <"$trabalho/exportados") symbols, those of simbolos.txt"
