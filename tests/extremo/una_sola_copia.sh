#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A second copy refuses to start with its message and no window; the first is unaffected; after
# the first dies by SIGKILL the program starts again.
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
BINARIO=$1
DIR=$(mktemp -d)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$DIR"' EXIT
mkdir "$DIR/ZORVAL"
cp "$BINARIO" "$DIR/ZORVAL/zorval"

"$DIR/ZORVAL/zorval" & PRIMERA=$!; PIDS+=($PRIMERA)
esperar_ventana $PRIMERA 20 || fallo "the first copy shows no window"
PRINCIPAL=$(ventanas_de $PRIMERA | head -1)

"$DIR/ZORVAL/zorval" & SEGUNDA=$!; PIDS+=($SEGUNDA)
esperar_ventana $SEGUNDA 20 || fallo "the second copy shows no message"
W=$(ventanas_de $SEGUNDA | head -1)
[ "$(ventanas_de $SEGUNDA | wc -l)" -eq 1 ] || fallo "the second copy shows more than its message"
eval "$(xdotool getwindowgeometry --shell "$W")"
[ "$WIDTH" -lt 900 ] || fallo "the second copy shows a main window ($WIDTH wide)"
NOMBRE=$(xdotool getwindowname "$W")
[ "$NOMBRE" = "ZORVAL" ] || fallo "message titled '$NOMBRE'"
xdotool windowactivate --sync "$W" key Return
for _ in $(seq 50); do kill -0 $SEGUNDA 2>/dev/null || break; sleep 0.1; done
kill -0 $SEGUNDA 2>/dev/null && fallo "the second copy did not end after its message"
wait $SEGUNDA || fallo "the second copy ended with an error"
kill -0 $PRIMERA 2>/dev/null || fallo "the first copy was touched"
ventanas_de $PRIMERA | grep -qx "$PRINCIPAL" || fallo "the first copy lost its window"

kill -9 $PRIMERA; wait $PRIMERA 2>/dev/null || true
[ -e "$DIR/ZORVAL/.zorval.lock" ] || fallo "no lock left by the killed copy (test is void)"
"$DIR/ZORVAL/zorval" & TERCERA=$!; PIDS+=($TERCERA)
esperar_ventana $TERCERA 20 || fallo "the program does not start after a crash"
eval "$(xdotool getwindowgeometry --shell "$(ventanas_de $TERCERA | head -1)")"
[ "$WIDTH" -gt 900 ] || fallo "after a crash the program shows only a ${WIDTH}-wide window"
echo "1 passed, 0 failed"
