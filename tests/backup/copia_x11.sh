#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A full backup that meets a message, answered with Enter a second and a half later as a
# reader does, through the real windows under openbox: the progress window never opens over
# the box, the box keeps the keyboard, and the program is idle again after the last one. With
# no drive at all (one box), and with a drive that is full at the first or at a later syllabus
# (one box for each syllabus left out, then the list).
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
BINARIO=$1
DIR=$(mktemp -d)
APP=
trap '[ -n "$APP" ] && kill -9 "$APP" 2>/dev/null; rm -rf "$DIR"' EXIT
mkdir "$DIR/ZORVAL" "$DIR/unidad"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
for n in uno dos; do printf '%-2400s' "Pregunta de $n" >"$DIR/ZORVAL/$n.pre"; done
export PULSE_SERVER="unix:$DIR/sin-sonido"

ventanas() { ventanas_de "$APP"; }
otras() { ventanas | grep -vx "$PRINCIPAL" || true; }
hay_otra() { [ -n "$(otras)" ]; }
vivo() { kill -0 "$APP" 2>/dev/null; }
# Starts the program, through the shell command given (which ends by running it in place).
arrancar() {
  (cd "$DIR/ZORVAL" && exec "$@") & APP=$!
  PRINCIPAL=
  for _ in $(seq 100); do PRINCIPAL=$(ventanas | head -1); [ -n "$PRINCIPAL" ] && break; sleep 0.1; done
  [ -n "$PRINCIPAL" ] || fallo "no main window"
  sleep 0.6
  xdotool windowactivate --sync "$PRINCIPAL"
}
# Temarios ▸ Copia de seguridad ▸ Completa, drive A, the diskette prompt accepted.
copia_completa() {
  tecla alt+t c o
  esperar 3 hay_otra || fallo "no drive letter box"
  escribir a; tecla Return
  esperar 3 hay_otra || fallo "no diskette prompt"
  tecla Return
}
# The next box of the backup: alone over the main window 1.5 s after it opened, answered with Enter.
contestar() {
  esperar 5 hay_otra || fallo "$1: no box"
  sleep 1.5
  local n
  n=$(otras | wc -l)
  [ "$n" = 1 ] || fallo "$1: $n windows over the main one 1.5 s after the box (the progress window over it?)"
  xdotool key Return
  for _ in $(seq 20); do [ -z "$(otras)" ] && break; sleep 0.1; done
  [ -z "$(otras)" ] || sleep 0.5  # the next box may be on its way
}
terminar() {
  sleep 1
  [ -z "$(otras)" ] || fallo "$1: a window is still open over the main one"
  vivo || fallo "$1: the program ended"
  [ "$(fondo_de "$PRINCIPAL")" = "#FFFFFF" ] || fallo "$1: not idle"
  kill "$APP"; wait "$APP" 2>/dev/null || true
  APP=
}

# No drive: the folder named for A does not exist.
arrancar env ZORVAL_UNIDAD_A="$DIR/no-existe" ./zorval
copia_completa
contestar "no drive"
terminar "no drive"

# A full drive: 8 KiB (two pages), already full or with room for the first syllabus only;
# each syllabus left out is told, then the list of them.
unidad_con() {
  arrancar unshare -rm sh -ec 'mount -t tmpfs -o size=8k tmpfs "$0"
head -c "$1" /dev/zero >"$0/lleno" 2>/dev/null || true
ZORVAL_UNIDAD_A="$0" exec ./zorval' "$DIR/unidad" "$1"
}
unidad_con 8192
copia_completa
contestar "full drive, first syllabus"
contestar "full drive, second syllabus"
contestar "full drive, the list"
terminar "full drive"
unidad_con 4096
copia_completa
contestar "drive full at the second syllabus"
contestar "drive full at the second syllabus, the list"
terminar "drive full at the second syllabus"
echo "copia_x11: todo bien"
