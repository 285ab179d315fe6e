#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A program folder whose path the program cannot use as it stands (a byte the system's encoding
# cannot read, a path longer than PATH_MAX): the program says so in a message of its own and
# ends; it never works in "/" or in the folder it was started from instead.
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
BINARIO=$1
DIR=$(mktemp -d)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$DIR"' EXIT
mkdir "$DIR/inicio"

# Runs the program $1 from the folder that the function $2 enters; it must show only its
# message, end with status 1 after Enter, and leave nothing in that folder but what was there.
rechaza() {
  local programa=$1 entrar=$2 caso=$3 pid w antes
  antes=$($entrar && ls -A)
  ($entrar && exec env "$programa" 2>"$DIR/error") & pid=$!; PIDS+=($pid)
  esperar_ventana $pid 20 || fallo "$caso: no message"
  w=$(ventanas_de $pid | head -1)
  [ "$(ventanas_de $pid | wc -l)" -eq 1 ] || fallo "$caso: more than a message"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" -lt 900 ] || fallo "$caso: a main window ($WIDTH wide)"
  [ "$(xdotool getwindowname "$w")" = "ZORVAL" ] || fallo "$caso: message not titled ZORVAL"
  grep -q "No se puede abrir ZORVAL" "$DIR/error" || fallo "$caso: no reason given: $(cat "$DIR/error")"
  xdotool windowactivate --sync "$w" key Return
  local estado=0
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fallo "$caso: did not end after its message"
  wait $pid || estado=$?
  [ "$estado" -eq 1 ] || fallo "$caso: ended with status $estado"
  [ "$($entrar && ls -A)" = "$antes" ] || fallo "$caso: wrote in the folder it was started from: $(ls -A "$inicio")"
  [ ! -e /.zorval.lock ] || fallo "$caso: a lock in /"
}

LATINA="$DIR/dir"$'\xe9'"x"
mkdir "$LATINA"
cp "$BINARIO" "$LATINA/zorval"
inicio() { cd "$DIR/inicio"; }
rechaza "$LATINA/zorval" inicio "Latin-1 byte"
[ "$(ls -A "$LATINA")" = zorval ] || fallo "Latin-1 byte: wrote in its folder"

# Deeper than PATH_MAX: made and reached one folder at a time, started by a short relative name.
PARTE=$(printf 'a%.0s' $(seq 200))
honda() {
  cd "$DIR" || return 1
  for _ in $(seq 22); do cd "$PARTE" || return 1; done
}
(cd "$DIR" && for _ in $(seq 22); do mkdir "$PARTE"; cd "$PARTE"; done; cp "$BINARIO" zorval)
rechaza ./zorval honda "path longer than PATH_MAX"
echo "1 passed, 0 failed"
