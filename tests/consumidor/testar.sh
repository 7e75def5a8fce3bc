#!/usr/bin/env bash
# Builds the project with the shared library, installs it into a temporary
# prefix, and there uses it every way its users do: find_package, pkg-config,
# add_subdirectory of the engine's folder (no standard set, the static library
# inside a plug-in), C11, Python's ctypes, C# and Free Pascal; and starts the
# installed programs from the installed tree.
#   tests/consumidor/testar.sh FONTE TRABALHO
set -euo pipefail
fonte=$(realpath "$1")
trabalho=$2
aqui=$fonte/tests/consumidor
casos=$aqui/casos.tsv
rm -rf "$trabalho"
mkdir -p "$trabalho"
trabalho=$(realpath "$trabalho")
prefixo=$trabalho/prefixo
j=(-j "${IE_TAREFAS:-4}")
silencio() { "$@" >"$trabalho/log" 2>&1 || { cat "$trabalho/log"; return 1; }; }

echo "== the project, shared, installed into $prefixo"
silencio cmake -S "$fonte" -B "$trabalho/projeto" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DIE_TESTES=OFF -DIE_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX="$prefixo"
silencio cmake --build "$trabalho/projeto" "${j[@]}"
silencio cmake --install "$trabalho/projeto"
libdir=$(dirname "$(find "$prefixo" -name 'libckie.so.1' | head -n 1)")

echo "== the installed programs start from the installed tree"
[[ $("$prefixo/bin/validar-ie" SP 790.443.516.292) == "A IE fornecida foi validada." ]]
versao=$(sed -n 's/^set(CKIE_VERSAO \(.*\))$/\1/p' "$fonte/src/CKIE/versao.cmake")
[[ $("$prefixo/bin/validar-ie" --version) == "validar-ie $versao" ]]
if [[ -x $prefixo/bin/validador-ie ]] && ldd "$prefixo/bin/validador-ie" | grep "not found"; then exit 1; fi
readelf -d "$libdir/libckie.so.1" | grep -q 'SONAME.*\[libckie\.so\.1\]'

for modo in pacote pkgconfig fonte; do
  echo "== consumer: $modo"
  silencio env PKG_CONFIG_PATH="$libdir/pkgconfig" cmake -S "$aqui" -B "$trabalho/$modo" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixo" -DCONSUMIDOR_MODO=$modo -DCKIE_FONTE="$fonte/src/CKIE"
  silencio cmake --build "$trabalho/$modo" "${j[@]}"
  "$trabalho/$modo/casos_cpp" "$casos"
  "$trabalho/$modo/casos_c" "$casos"
  if [[ -x $trabalho/$modo/componente_cpp ]]; then QT_QPA_PLATFORM=offscreen "$trabalho/$modo/componente_cpp"; fi
done

echo "== Python (ctypes)"
python3 "$aqui/casos.py" "$libdir/libckie.so.1" "$casos"

echo "== C# (P/Invoke, compiled by mcs, run by mono)"
mkdir -p "$trabalho/csharp"
silencio mcs -nologo -out:"$trabalho/csharp/casos.exe" "$aqui/casos.cs"
# P/Invoke's "ckie" is the library's SONAME, all that its runtime package holds.
printf '<configuration>\n  <dllmap dll="ckie" target="libckie.so.1"/>\n</configuration>\n' \
  >"$trabalho/csharp/casos.exe.config"
LD_LIBRARY_PATH=$libdir mono "$trabalho/csharp/casos.exe" "$casos"

echo "== Free Pascal"
mkdir -p "$trabalho/pascal"
silencio fpc -v0 -Fl"$libdir" -FE"$trabalho/pascal" "$aqui/casos.pas"
LD_LIBRARY_PATH=$libdir "$trabalho/pascal/casos" "$casos"
