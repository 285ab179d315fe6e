#!/usr/bin/env bash
# Keys as a user meets them in the real windows under openbox: Esc and F2 first close an open
# menu and leave the menu bar, Enter presses the focused button, a key that closes a box (or a
# second tap of it) presses nothing in the window behind, and typing that runs on from the
# chooser into the delete confirmation deletes nothing.
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
BINARIO=$1
DIR=$(mktemp -d)
APP=
trap '[ -n "$APP" ] && kill -9 "$APP" 2>/dev/null; rm -rf "$DIR"' EXIT
mkdir "$DIR/ZORVAL"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
# Three syllabi of one question each, but the middle one of two.
registro() { printf '%-600s%-600s%-600s%-600s' "$1" "Uno" "Dos" "Tres"; }
for n in "Historia de España" "Historia del arte" "Historia universal"; do
  registro "Pregunta de $n" | iconv -f utf-8 -t cp1252 >"$DIR/ZORVAL/$n.pre"
done
registro "Segunda pregunta" >>"$DIR/ZORVAL/Historia del arte.pre"
for n in 1 2 3; do registro "Repaso $n"; done >"$DIR/ZORVAL/Repaso.pre"
export PULSE_SERVER="unix:$DIR/sin-sonido"

ventanas() { ventanas_de "$APP"; }
otra_ventana() {  # a visible window of the program besides the main one, within $1 tenths of a second
  for _ in $(seq "$1"); do
    local w; w=$(ventanas | grep -vx "$PRINCIPAL" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
vivo() { kill -0 "$APP" 2>/dev/null; }
esperar_fin() {
  for _ in $(seq 50); do vivo || break; sleep 0.1; done
  vivo && fallo "$1: the program did not end"
  wait "$APP" || fallo "$1: the program ended with an error"
  APP=
}
fondo() { fondo_de "$PRINCIPAL"; }
# A click on Salir, placed by the layout: left (W − 1815) ÷ 6, top (H − 495) ÷ 1.14 twips
# under the menu bar (about 20 pixels), 121 × 33 pixels.
clic_en_salir() {
  exterior "$PRINCIPAL"
  xdotool mousemove --window "$PRINCIPAL" $(((EW - 121) / 6 + 60)) $((20 + (EH - 33) * 100 / 114 + 16)) click 1
  sleep 0.5
}
ninguna_otra() { if otra_ventana "$1" >/dev/null; then return 1; fi; }
arrancar() {
  (cd "$DIR/ZORVAL" && exec ./zorval) & APP=$!
  for _ in $(seq 100); do PRINCIPAL=$(ventanas | head -1); [ -n "$PRINCIPAL" ] && break; sleep 0.1; done
  [ -n "$PRINCIPAL" ] || fallo "no main window"
  sleep 0.6
  xdotool windowactivate --sync "$PRINCIPAL"
}

# Idle: a click on "Temarios" opens the menu; Esc closes it, Esc leaves the menu bar, and only
# the third Esc reaches the window and ends the program.
arrancar
xdotool mousemove --window "$PRINCIPAL" 30 10 click 1; sleep 0.5
tecla Escape
vivo || fallo "the Esc that closed the menu ended the program"
tecla Escape
vivo || fallo "the Esc that left the menu bar ended the program"
tecla Escape
esperar_fin "third Esc while idle"

# Editing: Alt+A opens the help menu; two Esc leave the typed question alone, a third is Salir.
arrancar
tecla alt+t n
otra_ventana 30 >/dev/null || fallo "no name dialog"
escribir "prueba"; tecla Return
[ "$(fondo)" = "#804000" ] || fallo "not editing: $(fondo)"
escribir "abc"
tecla alt+a Escape Escape
[ "$(fondo)" = "#804000" ] || fallo "Esc on the help menu left editing"
tecla Escape
[ "$(fondo)" = "#FFFFFF" ] || fallo "the Esc that reached the window did not leave editing"

# Questioning: F2 answers with the mouse resting on a menu title, answers nothing while the
# menu bar is highlighted for the keyboard, and answers once it is left.
tecla alt+e s
LISTA=$(otra_ventana 30) || fallo "no chooser"
tecla ctrl+Down ctrl+Down space
[ "$(fondo)" = "#804000" ] || fallo "Ctrl+Down twice and Space did not start a session"
xdotool mousemove --window "$PRINCIPAL" 210 10; sleep 0.3
tecla F2
VEREDICTO=$(otra_ventana 30) || fallo "F2 did not answer with the mouse over the menu bar"
xdotool windowactivate --sync "$VEREDICTO"; tecla Return
xdotool mousemove --window "$PRINCIPAL" 300 400
xdotool windowactivate --sync "$PRINCIPAL"
tecla alt+a Escape F2
otra_ventana 5 >/dev/null && fallo "F2 answered while the menu bar was highlighted"
tecla Escape F2
VEREDICTO=$(otra_ventana 30) || fallo "F2 did not answer once the menu bar was left"
xdotool windowactivate --sync "$VEREDICTO"; tecla Return
FIN=$(otra_ventana 30) || fallo "no end box after the second question"
xdotool windowactivate --sync "$FIN"; tecla Return
[ "$(fondo)" = "#FFFFFF" ] || fallo "not idle after the session"

# A key that closes a box presses nothing behind it. Salir clicked to leave editing keeps the
# focus; in the next session the question takes it. Enter tapped twice on a verdict closes
# the verdict only, as Esc tapped twice does, and so does Enter twice on the end box; a key
# after a pause is the window's again.
tecla alt+t n
otra_ventana 30 >/dev/null || fallo "no name dialog"
escribir "otro"; tecla Return
[ "$(fondo)" = "#804000" ] || fallo "not editing: $(fondo)"
clic_en_salir
[ "$(fondo)" = "#FFFFFF" ] || fallo "the click on Salir did not leave editing"
tecla alt+e s
otra_ventana 30 >/dev/null || fallo "no chooser"
tecla ctrl+End space
[ "$(fondo)" = "#804000" ] || fallo "Ctrl+End and Space did not start a session"
tecla F2
VEREDICTO=$(otra_ventana 30) || fallo "F2 did not answer the first question"
xdotool windowactivate --sync "$VEREDICTO"; xdotool key --delay 120 Return Return; sleep 0.7
vivo || fallo "Enter tapped twice on a verdict ended the program"
[ "$(fondo)" = "#804000" ] || fallo "Enter tapped twice on a verdict ended the session"
ninguna_otra 3 || fallo "a box is open after Enter tapped twice on a verdict"
tecla Return
[ "$(fondo)" = "#804000" ] || fallo "Enter on the question ended the session: a button kept the focus"
tecla F2
VEREDICTO=$(otra_ventana 30) || fallo "F2 did not answer the second question"
xdotool windowactivate --sync "$VEREDICTO"; xdotool key --delay 120 Escape Escape; sleep 0.7
[ "$(fondo)" = "#804000" ] || fallo "Esc tapped twice on a verdict left the session"
ninguna_otra 3 || fallo "a box is open after Esc tapped twice on a verdict"
tecla F2
VEREDICTO=$(otra_ventana 30) || fallo "F2 did not answer the third question"
xdotool windowactivate --sync "$VEREDICTO"; tecla Return
FIN=$(otra_ventana 30) || fallo "no end box after the third question"
xdotool windowactivate --sync "$FIN"; xdotool key --delay 120 Return Return; sleep 0.7
vivo || fallo "Enter tapped twice on the end box ended the program"
[ "$(fondo)" = "#FFFFFF" ] || fallo "not idle after the end box"
ninguna_otra 3 || fallo "the second Enter on the end box pressed a button of the window"

# The delete confirmation: "historia del" typed on from the chooser deletes nothing; a key
# pressed after a pause answers it.
xdotool windowactivate --sync "$PRINCIPAL"
tecla alt+t e
otra_ventana 30 >/dev/null || fallo "no chooser for Eliminar"
escribir "historia del" 120
sleep 0.3
CAJA=$(otra_ventana 10) || fallo "no confirmation after typing"
[ -e "$DIR/ZORVAL/Historia de España.pre" ] || fallo "the typed keys deleted Historia de España.pre"
sleep 0.7
xdotool windowactivate --sync "$CAJA"; tecla Return
[ -e "$DIR/ZORVAL/Historia de España.pre" ] && fallo "Enter after a pause did not delete"
[ -e "$DIR/ZORVAL/Historia del arte.pre" ] || fallo "the wrong syllabus was deleted"

# Enter on the focused Exit button presses it: idle, it ends the program (once the moment
# after the confirmation closed has passed).
xdotool windowactivate --sync "$PRINCIPAL"
sleep 0.6
tecla Tab Return
esperar_fin "Enter on Salir"
echo "teclas: todo bien"
