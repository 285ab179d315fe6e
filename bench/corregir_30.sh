#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zorval-temario corregir over 30 answer sheets scanned at 300 dpi (grey JPEG pages gathered
# by img2pdf, as a scanner writes them) beside its floor, Poppler drawing every page of that PDF
# at 300 dpi (corregir_suelo), each a whole process, in interleaved rounds: medians in ms,
# their ratio, and the largest memory of each for 10 and 30 sheets (it must stay flat).
#   bench/corregir_30.sh [BUILD] [ROUNDS]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$raiz/build}" && pwd)
rondas=${2:-7}
cmake --build "$build" --target zorval-temario zorval_examen corregir_suelo >/dev/null
herramienta="$build/ZORVAL/zorval-temario"
suelo="$build/bench/corregir_suelo"
D=$(mktemp -d /tmp/zorval-bench-corregir-XXXXXX)
trap 'rm -rf "$D"' EXIT
"$herramienta" examen --modelos=2 --semilla=1 "$raiz/assets/ejemplo/Cultura general.pre" "$D/examen.pdf" >/dev/null
paginas=$(pdfinfo "$D/examen.pdf" | awk '/^Pages/ {print $2}')
# The two sheets, at 300 dpi in grey, as JPEG, each copied for fifteen students.
for m in 0 1; do
  p=$((paginas - 2 + m))
  pdftoppm -r 300 -gray -jpeg -jpegopt quality=75 -singlefile -f "$p" -l "$p" "$D/examen.pdf" "$D/hoja$m"
done
hojas=()
for i in $(seq 30); do hojas+=("$D/hoja$((i % 2)).jpg"); done
img2pdf -o "$D/pila30.pdf" "${hojas[@]}"
img2pdf -o "$D/pila10.pdf" "${hojas[@]:0:10}"

ms() {  # the milliseconds a command takes, start to exit
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
nuestro=() suelos=()
for _ in $(seq "$rondas"); do
  nuestro+=("$(ms "$herramienta" corregir --reemplazar "$D/examen.pdf" "$D/pila30.pdf" "$D/notas.csv")")
  suelos+=("$(ms "$suelo" "$D/pila30.pdf" 300)")
done
a=$(mediana "${nuestro[@]}")
b=$(mediana "${suelos[@]}")
echo "corregir, 30 hojas a 300 ppp: mediana ${a} ms  [${nuestro[*]}]"
echo "suelo (Poppler dibuja las 30 páginas a 300 ppp): mediana ${b} ms  [${suelos[*]}]"
awk -v a="$a" -v b="$b" 'BEGIN {printf "razón corregir / suelo: %.2f\n", a / b}'
for n in 10 30; do
  echo "memoria máxima con $n hojas: corregir $(kb "$herramienta" corregir --reemplazar "$D/examen.pdf" "$D/pila$n.pdf" "$D/notas.csv") kB, suelo $(kb "$suelo" "$D/pila$n.pdf" 300) kB"
done
