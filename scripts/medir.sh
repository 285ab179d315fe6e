#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures start-up time to the first and to the last drawing of the settled idle window, and idle
# resident memory, of ZORVAL beside a bare Qt main window of the same size with a menu bar, built with the same flags, in interleaved
# runs (medians); the bare window with Qt Print Support, Qt Network or Qt Multimedia loaded too
# tells what each of those libraries costs at start. Then the system calls of reading one question.
#   scripts/medir.sh [veces]
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
VECES=${1:-10}
VACIAS="ventana_vacia ventana_vacia_PrintSupport ventana_vacia_Network ventana_vacia_Multimedia"
if ! pkg-config --exists xcb-damage; then
  echo "falta libxcb-damage0-dev (apt-get install libxcb-damage0-dev)" >&2
  exit 1
fi
cmake "$RAIZ/build" >/dev/null  # finds xcb-damage if it came after the first configure
# shellcheck disable=SC2086
cmake --build "$RAIZ/build" --target zorval arranque_pintado $VACIAS >/dev/null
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

# One start: milliseconds to the first and to the last drawing in the program's window (the last
# followed by a second without any), and VmRSS (kB) then.
una_vez() { "$RAIZ/build/bench/arranque_pintado" 1000 "$1" >>"$2"; }
mediana() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for n in zorval $VACIAS; do : >"$DIR/$n"; done
for _ in $(seq "$VECES"); do
  una_vez "$DIR/ZORVAL/zorval" "$DIR/zorval"
  for v in $VACIAS; do una_vez "$RAIZ/build/bench/$v" "$DIR/$v"; done
done
for n in zorval $VACIAS; do
  read -r "p_$n" "t_$n" "m_$n" <<<"$(cut -d' ' -f1 "$DIR/$n" | mediana) $(cut -d' ' -f2 "$DIR/$n" | mediana) $(cut -d' ' -f3 "$DIR/$n" | mediana)"
done
razon() { awk "BEGIN{printf \"%.2f\", $1/$2}"; }
dif() { awk "BEGIN{printf \"%+.1f\", $1-$2}"; }
vp=$p_ventana_vacia vt=$t_ventana_vacia vm=$m_ventana_vacia
echo "arranque hasta el primer dibujo (mediana de $VECES): ZORVAL ${p_zorval} ms, ventana vacía ${vp} ms, razón $(razon "$p_zorval" "$vp")"
echo "arranque hasta el último dibujo de la ventana en reposo: ZORVAL ${t_zorval} ms, ventana vacía ${vt} ms, razón $(razon "$t_zorval" "$vt")"
echo "memoria en reposo: ZORVAL ${m_zorval} kB, ventana vacía ${vm} kB, razón $(razon "$m_zorval" "$vm")"
for parte in PrintSupport Network Multimedia; do
  t=t_ventana_vacia_$parte m=m_ventana_vacia_$parte
  echo "  la ventana vacía con Qt $parte: $(dif "${!t}" "$vt") ms, $(dif "${!m}" "$vm") kB"
done

# Reading one question of a large syllabus: the system calls on its file.
if command -v strace >/dev/null && [ -x "$RAIZ/build/tests/prueba_store" ]; then
  strace -f -qq -e trace=openat,read,pread64,close,fstat,newfstatat,lseek -o "$DIR/traza" \
    "$RAIZ/build/tests/prueba_store" --gtest_filter='Lectura.UnaPreguntaDeUnTemarioGrande' >/dev/null
  echo "lectura de una pregunta (archivo de 100 MB): llamadas sobre el archivo abierto"
  awk '/openat.*grande\.pre.*O_RDWR/ {fd=$NF; print; next}
       fd != "" && $0 ~ ("\\(" fd "[,)]") {print; if ($0 ~ /close/) fd=""}' "$DIR/traza" | sed 's/^[0-9]* */  /'
fi
