#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zorval-temario examen --modelos=26 of a syllabus of 10 questions beside its floor, a bare Qt
# program drawing the same pages into a PDF (examen_suelo), each a whole process from
# start to exit, in interleaved rounds; medians in ms and their ratio. With ANTES (another
# build's folder), also what another order (comprobar) takes to run there and here: the exam's
# module must cost the other orders nothing.
#   bench/examen_26.sh [BUILD] [ROUNDS] [ANTES]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
rondas=${2:-15}
antes=${3:-}
cmake --build "$build" --target zorval-temario zorval_examen examen_suelo >/dev/null
herramienta="$build/ZORVAL/zorval-temario"
suelo="$build/bench/examen_suelo"
temario="$raiz/assets/ejemplo/Cultura general.pre"
D=$(mktemp -d /tmp/zorval-bench-examen-XXXXXX)
trap 'rm -rf "$D"' EXIT

ms() {  # the milliseconds a command takes, start to exit
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
nuestro=() suelos=()
for _ in $(seq "$rondas"); do
  nuestro+=("$(ms "$herramienta" examen --modelos=26 --semilla=1 --reemplazar "$temario" "$D/examen.pdf")")
  suelos+=("$(ms "$suelo" "$temario" "$D/suelo.pdf" 26)")
done
a=$(mediana "${nuestro[@]}")
b=$(mediana "${suelos[@]}")
echo "examen --modelos=26 (10 preguntas): mediana ${a} ms  [${nuestro[*]}]  $(pdfinfo "$D/examen.pdf" | awk '/^Pages/ {print $2}') páginas, $(stat -c %s "$D/examen.pdf") bytes"
echo "suelo (mismas páginas, sin código ni clave dentro): mediana ${b} ms  [${suelos[*]}]  $(pdfinfo "$D/suelo.pdf" | awk '/^Pages/ {print $2}') páginas, $(stat -c %s "$D/suelo.pdf") bytes"
awk -v a="$a" -v b="$b" 'BEGIN {printf "razón examen / suelo: %.2f\n", a / b}'
if [ -n "$antes" ]; then
  cien() {  # microseconds a run, over 100 runs
    local t0 t1
    t0=$(date +%s%N)
    for _ in $(seq 100); do "$1" comprobar "$temario" >/dev/null; done
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 100000))
  }
  ya=() otro=()
  for _ in $(seq 5); do
    otro+=("$(cien "$antes/ZORVAL/zorval-temario")")
    ya+=("$(cien "$herramienta")")
  done
  echo "comprobar: aquí $(mediana "${ya[@]}") us, en $antes $(mediana "${otro[@]}") us (medianas de 5 tandas de 100)"
fi
