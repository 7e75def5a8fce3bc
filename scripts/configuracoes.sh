#!/usr/bin/env bash
# Builds every configuration docs/building.md names, and says which failed: the
# presets, each in its own build directory; and in build/configuracoes/NOME
# the shared library with the default options (and without the window), the
# build without the window, as without Qt, and of the plain road alone. Long:
# not part of ./test.sh, whose builds and package tests cover the release,
# sanitizers, fuzz, web and windows presets and the shared library with its
# benchmarks.
#   scripts/configuracoes.sh [NOME...]
set -uo pipefail
cd "$(dirname "$0")/.."
declare -A opcoes=(
  [compartilhada]="-DBUILD_SHARED_LIBS=ON"
  [sem-janela]="-DIE_JANELA=OFF"
  [sem-qt]="-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON"
  [sem-vetor]="-DCMAKE_CXX_FLAGS=-DCKIE_SEM_VETOR"
  [compartilhada-sem-janela]="-DBUILD_SHARED_LIBS=ON -DIE_JANELA=OFF"
)
presets=(release app sanitizers fuzz web windows)
nomes=("$@")
[[ ${#nomes[@]} -eq 0 ]] && nomes=("${presets[@]}" compartilhada sem-janela sem-qt sem-vetor compartilhada-sem-janela)
j=${IE_TAREFAS:-4}
falhas=()
for nome in "${nomes[@]}"; do
  if [[ " ${presets[*]} " == *" $nome "* ]]; then
    # In the preset's own directory, with its environment (the web's NODE_PATH).
    dir=build/$nome
    configurar=(cmake --preset "$nome")
    construir=(cmake --build --preset "$nome" -j "$j")
  else
    dir=build/configuracoes/$nome
    # shellcheck disable=SC2086
    configurar=(cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${opcoes[$nome]})
    construir=(cmake --build "$dir" -j "$j")
  fi
  mkdir -p "$dir"
  if "${configurar[@]}" >"$dir/log" 2>&1 && "${construir[@]}" >>"$dir/log" 2>&1; then
    echo "$nome: builds"
  else
    echo "$nome: FAILED (see $dir/log)"
    falhas+=("$nome")
  fi
done
[[ ${#falhas[@]} -eq 0 ]] || { echo "failed: ${falhas[*]}"; exit 1; }
