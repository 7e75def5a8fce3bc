#!/usr/bin/env bash
# Builds every configuration the README names, each in build/configuracoes/NOME
# (the presets, the shared library with the default options, without the
# window, as without Qt, the plain road alone), and says which failed. Long:
# not part of ./test.sh, whose builds and package tests cover the release,
# sanitizers, fuzz and web presets and the shared library with its benchmarks.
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
presets=(release app sanitizers fuzz web)
nomes=("$@")
[[ ${#nomes[@]} -eq 0 ]] && nomes=("${presets[@]}" compartilhada sem-janela sem-qt sem-vetor compartilhada-sem-janela)
j=${IE_TAREFAS:-4}
falhas=()
for nome in "${nomes[@]}"; do
  dir=build/configuracoes/$nome
  mkdir -p "$dir"
  if [[ " ${presets[*]} " == *" $nome "* ]]; then
    # The preset's own binaryDir, so that a run does not disturb another build.
    configurar=(cmake --preset "$nome" -B "$dir")
  else
    # shellcheck disable=SC2086
    configurar=(cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${opcoes[$nome]})
  fi
  if "${configurar[@]}" >"$dir/log" 2>&1 && cmake --build "$dir" -j "$j" >>"$dir/log" 2>&1; then
    echo "$nome: builds"
  else
    echo "$nome: FAILED (see $dir/log)"
    falhas+=("$nome")
  fi
done
[[ ${#falhas[@]} -eq 0 ]] || { echo "failed: ${falhas[*]}"; exit 1; }
