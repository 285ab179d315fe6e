#!/usr/bin/env bash
# Measures start-up time to the idle window mapped, and idle resident memory, of ZORVAL beside a
# bare Qt main window built with the same flags; and the system calls of reading one question.
#   scripts/medir.sh [veces]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
VECES=${1:-10}
cmake --build "$RAIZ/build" --target zorval ventana_vacia >/dev/null
DIR=$(mktemp -d)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$DIR"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  N=80
  while [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
  Xvfb ":$N" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & PIDS+=($!)
  export DISPLAY=":$N"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  setxkbmap es  # a Spanish keyboard, as on every test display (-noreset keeps it)
  openbox >/dev/null 2>&1 & PIDS+=($!)
  sleep 0.5
fi
mkdir -p "$DIR/ZORVAL"
cp -r "$RAIZ/build/ZORVAL/." "$DIR/ZORVAL/"
rm -f "$DIR/ZORVAL/.zorval.lock"

# One start: prints milliseconds to the first visible window, and VmRSS (kB) a second later.
una_vez() {
  local inicio pid ms rss
  inicio=$(date +%s%N)
  "$1" >/dev/null 2>&1 & pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
  ms=$(( ($(date +%s%N) - inicio) / 1000000 ))
  sleep 1
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$ms $rss"
}
mediana() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
: >"$DIR/z"; : >"$DIR/v"
for _ in $(seq "$VECES"); do
  una_vez "$DIR/ZORVAL/zorval" >>"$DIR/z"
  una_vez "$RAIZ/build/bench/ventana_vacia" >>"$DIR/v"
done
zt=$(cut -d' ' -f1 "$DIR/z" | mediana); vt=$(cut -d' ' -f1 "$DIR/v" | mediana)
zm=$(cut -d' ' -f2 "$DIR/z" | mediana); vm=$(cut -d' ' -f2 "$DIR/v" | mediana)
echo "arranque (mediana de $VECES): ZORVAL ${zt} ms, ventana vacía ${vt} ms, razón $(awk "BEGIN{printf \"%.2f\", $zt/$vt}")"
echo "memoria en reposo: ZORVAL ${zm} kB, ventana vacía ${vm} kB, razón $(awk "BEGIN{printf \"%.2f\", $zm/$vm}")"

# Reading one question of a large syllabus: the system calls on its file.
if command -v strace >/dev/null && [ -x "$RAIZ/build/tests/prueba_store" ]; then
  strace -f -qq -e trace=openat,read,pread64,close,fstat,newfstatat,lseek -o "$DIR/traza" \
    "$RAIZ/build/tests/prueba_store" --gtest_filter='Lectura.UnaPreguntaDeUnTemarioGrande' >/dev/null
  echo "lectura de una pregunta (archivo de 100 MB): llamadas sobre el archivo abierto"
  awk '/openat.*grande\.pre.*O_RDWR/ {fd=$NF; print; next}
       fd != "" && $0 ~ ("\\(" fd "[,)]") {print; if ($0 ~ /close/) fd=""}' "$DIR/traza" | sed 's/^[0-9]* */  /'
fi
