#!/usr/bin/env bash
# Builds the project with the shared library, installs it into a temporary
# prefix, and there uses it every way its users do: find_package, pkg-config,
# add_subdirectory of the engine's folder (no standard set, the static library
# inside a plug-in), C11, Python's ctypes, C# and Free Pascal; checks the
# shared library's exports and that dlclose unloads it; links a program in C
# alone, by pkg-config and by a C-only CMake project, against the shared
# install and against the static one of the build BINARIO (when that build is
# static); and starts the installed programs from the installed tree. The
# programs answer this folder's cases and the table every face answers
# (tests/respostas), as com_respostas.sh writes them.
#   tests/consumidor/testar.sh FONTE TRABALHO [BINARIO]
set -euo pipefail
fonte=$(realpath "$1")
trabalho=$2
binario=${3:-}
aqui=$fonte/tests/consumidor
rm -rf "$trabalho"
mkdir -p "$trabalho"
trabalho=$(realpath "$trabalho")
casos=$trabalho/casos.tsv  # this folder's cases and the table every face answers
"$aqui/com_respostas.sh" > "$casos"
prefixo=$trabalho/prefixo
j=(-j "${IE_TAREFAS:-4}")
silencio() { "$@" >"$trabalho/log" 2>&1 || { cat "$trabalho/log"; return 1; }; }

echo "== the project, shared, installed into $prefixo"
# The benchmarks too: they reach the engine's insides, which the shared
# library hides, and must link all the same. Without the PostgreSQL
# extension, which goes where the server looks, whatever the prefix.
silencio cmake -S "$fonte" -B "$trabalho/projeto" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DIE_TESTES=OFF -DIE_POSTGRESQL=OFF -DCMAKE_INSTALL_PREFIX="$prefixo"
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

echo "== the Qt component asked for where it cannot be had: the reason"
sem_componente() {  # MOTIVO CMAKE_ARGS...: configuring fails, saying MOTIVO
  if cmake -S "$aqui/sem_componente" -B "$trabalho/sem_componente" -G Ninja -DCMAKE_PREFIX_PATH="$prefixo" \
    "${@:2}" >"$trabalho/log" 2>&1; then
    echo "the component was found"; return 1
  fi
  tr -s ' \n' ' ' <"$trabalho/log" | grep -q -F "$1" || { cat "$trabalho/log"; return 1; }
  rm -rf "$trabalho/sem_componente"
}
if [[ -n $(find "$prefixo" -name ckieComponenteTargets.cmake) ]]; then
  sem_componente "but it needs Qt 6 Widgets, which was not found" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
else
  sem_componente "but this installation of ckie has no Qt component"
fi
sem_componente "but it is a C++ component" -DLINGUAGEM=C

echo "== libckie.so.1: its exports, and dlclose"
bash "$aqui/biblioteca.sh" "$libdir/libckie.so.1" "-I$prefixo/include/CKIE" "$trabalho/biblioteca"

# A program in C alone, linked by the C compiler: `cc ... $(pkg-config ...)`
# as docs/embedding.md has it, and a C-only CMake project both ways.
so_c() {  # NOME PREFIXO: builds and runs the C programs against PREFIXO
  local lib pc
  lib=$(dirname "$(find "$2" -name 'ckie.pc')")/..
  pc=(env PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --define-variable=prefix="$2")
  mkdir -p "$trabalho/c-$1"
  # shellcheck disable=SC2046
  cc -std=c11 -o "$trabalho/c-$1/casos_c" "$aqui/casos.c" $("${pc[@]}" --cflags --libs ckie)
  LD_LIBRARY_PATH=$lib "$trabalho/c-$1/casos_c" "$casos"
  for modo in pacote pkgconfig; do
    silencio env PKG_CONFIG_PATH="$lib/pkgconfig" cmake -S "$aqui/c" -B "$trabalho/c-$1/$modo" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$2" -DCONSUMIDOR_MODO=$modo \
      -DPKG_CONFIG_ARGN=--define-variable=prefix="$2"  # installed elsewhere than configured
    silencio cmake --build "$trabalho/c-$1/$modo" "${j[@]}"
    LD_LIBRARY_PATH=$lib "$trabalho/c-$1/$modo/casos_c" "$casos"
  done
  if [[ $1 == estatica ]] && readelf -d "$trabalho/c-$1/casos_c" "$trabalho/c-$1"/*/casos_c | grep 'NEEDED.*libckie'; then
    echo "a program linked against the static install needs libckie.so"
    return 1
  fi
}
echo "== C alone, against the shared install"
so_c compartilhada "$prefixo"
if [[ -n $binario && -f $binario/src/CKIE/libckie.a ]]; then
  echo "== C alone, against the static install of $binario"
  silencio cmake --install "$binario" --prefix "$trabalho/estatica" --component libckie_dev
  so_c estatica "$trabalho/estatica"
else
  echo "== C alone against a static install: skipped, the build ${binario:-(none given)} is not static"
fi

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
