#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new user's walk through the real windows: a session over the example syllabus answered by
# mouse and by keys, every verdict closed another way, the end box, the chart, a review left with
# Esc, and Esc again to end the program. Checks where each window stands and its size.
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../../comun/x11.sh"
BINARIO=$1
FUENTE=$2
DIR=$(mktemp -d)
APP=
trap '[ -n "$APP" ] && kill -9 "$APP" 2>/dev/null; rm -rf "$DIR"' EXIT
mkdir "$DIR/ZORVAL"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
cp "$FUENTE/assets/sonidos/"*.wav "$FUENTE/assets/ejemplo/"*.pre "$DIR/ZORVAL/"
PREGUNTAS=$(( $(stat -c %s "$DIR/ZORVAL/"*.pre) / 2400 ))

ventanas() { ventanas_de "$APP"; }
# The visible window whose inner size is $1 x $2, within a second or two (or $3 tries of 50 ms).
esperar_tamano() {
  for _ in $(seq "${3:-40}"); do
    for w in $(ventanas); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if { [ "$1" = "*" ] || [ "$WIDTH" = "$1" ]; } && { [ "$2" = "*" ] || [ "$HEIGHT" = "$2" ]; }; then
        echo "$w"; return 0
      fi
    done
    sleep 0.05
  done
  return 1
}
esperar_cierre() {
  for _ in $(seq 40); do ventanas | grep -qx "$1" || return 0; sleep 0.05; done
  fallo "window $1 did not close"
}
# Within a pixel of rounding: a dialog placed before it had a frame is placed again with its real one.
cerca() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }'; }
# Placement of a dialog by the main window's outer size: ((W - w) / dx, (H - h) / dy).
comprobar_sitio() {  # window, dx, dy, name
  exterior "$1"
  local x y
  x=$(awk -v W="$MW" -v w="$EW" -v d="$2" 'BEGIN { print (W - w) / d }')
  y=$(awk -v H="$MH" -v h="$EH" -v d="$3" 'BEGIN { print (H - h) / d }')
  cerca "$EX" "$x" && cerca "$EY" "$y" || fallo "$4 at $EX,$EY, expected $x,$y"
}
fondo() { fondo_de "$PRINCIPAL"; }

cd "$DIR/ZORVAL"
./zorval & APP=$!
PRINCIPAL=$(esperar_tamano "*" "*" 400) || fallo "no main window"  # a start on a loaded machine is slow
sleep 0.5
exterior "$PRINCIPAL"; MW=$EW; MH=$EH
[ "$(fondo)" = "#FFFFFF" ] || fallo "idle window not white"

pulsar "$PRINCIPAL" alt+e; sleep 0.3; xdotool key s
LISTA=$(esperar_tamano 382 271) || fallo "no chooser"
xdotool mousemove --window "$LISTA" 40 40 click 1
esperar_cierre "$LISTA"
sleep 0.3
[ "$(fondo)" = "#804000" ] || fallo "questioning window not brown: $(fondo)"

formas=(Return Escape boton alt+F4)
for n in $(seq "$PREGUNTAS"); do
  case $((n % 4)) in
    0) eval "$(xdotool getwindowgeometry --shell "$PRINCIPAL")"
       xdotool mousemove --window "$PRINCIPAL" 300 $((HEIGHT * 31 / 100 + 20)) click 1 ;;
    1) pulsar "$PRINCIPAL" F2 ;;
    2) pulsar "$PRINCIPAL" shift+F3 ;;
    3) pulsar "$PRINCIPAL" F4 ;;
  esac
  VEREDICTO=$(esperar_tamano 299 60) || fallo "no verdict box after answer $n"
  comprobar_sitio "$VEREDICTO" 1.9 0.988 "verdict box"
  forma=${formas[$((n % 4))]}
  if [ "$forma" = boton ]; then xdotool mousemove --window "$VEREDICTO" 184 44 click 1
  else pulsar "$VEREDICTO" "$forma"; fi
  esperar_cierre "$VEREDICTO"
done
FIN=$(esperar_tamano 390 183) || fallo "no end box"
comprobar_sitio "$FIN" 2 2 "end box"
pulsar "$FIN" Return
esperar_cierre "$FIN"
sleep 0.3
[ "$(fondo)" = "#FFFFFF" ] || fallo "not idle after the end box"

pulsar "$PRINCIPAL" alt+d; sleep 0.3; xdotool key g
GRAFICO=$(esperar_tamano "*" "*" | grep -vx "$PRINCIPAL" || true)
for _ in $(seq 40); do [ -n "$GRAFICO" ] && break; sleep 0.05; GRAFICO=$(ventanas | grep -vx "$PRINCIPAL" | head -1); done
[ -n "$GRAFICO" ] || fallo "no chart"
exterior "$GRAFICO"
cerca "$EW" "$(awk -v W="$MW" 'BEGIN { print 0.65 * W }')" || fallo "chart $EW wide for a main window of $MW"
cerca "$EH" "$(awk -v H="$MH" 'BEGIN { print 0.75 * H }')" || fallo "chart $EH tall for a main window of $MH"
comprobar_sitio "$GRAFICO" 2 2 "chart"
pulsar "$GRAFICO" Escape
esperar_cierre "$GRAFICO"

# The review, when the session failed anything, is left at once with Esc.
pulsar "$PRINCIPAL" alt+e; sleep 0.3; xdotool key r
sleep 0.5
if [ "$(fondo)" = "#804000" ]; then
  pulsar "$PRINCIPAL" Escape; sleep 0.3
  [ "$(fondo)" = "#FFFFFF" ] || fallo "Esc did not leave the review"
else
  AVISO=$(ventanas | grep -vx "$PRINCIPAL" | head -1)
  [ -n "$AVISO" ] || fallo "neither a review nor its message"
  pulsar "$AVISO" Return; esperar_cierre "$AVISO"
fi

pulsar "$PRINCIPAL" Escape
for _ in $(seq 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fallo "Esc when idle did not end the program"
wait "$APP" || fallo "the program ended with an error"
APP=
echo "1 passed, 0 failed ($PREGUNTAS questions)"
