#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keys as a user meets them in the real windows under openbox: Esc and F2 first close an open
# menu and leave the menu bar, Enter presses the focused button, the key after each kind of box
# at a person's pace and fast, and typing that runs on from the chooser into the delete
# confirmation deletes nothing.
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
BINARIO=$1
DIR=$(mktemp -d)
APP=
trap '[ -n "$APP" ] && kill -9 "$APP" 2>/dev/null; rm -rf "$DIR"' EXIT
mkdir "$DIR/ZORVAL"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
# Three syllabi of one question each, but the middle one of two; one of three, one of one.
registro() {  # four fields of 600 bytes in Windows-1252
  local c b
  for c in "$1" Uno Dos Tres; do
    b=$(printf '%s' "$c" | iconv -f utf-8 -t cp1252 | wc -c)
    printf '%s' "$c" | iconv -f utf-8 -t cp1252
    printf '%*s' $((600 - b)) ''
  done
}
for n in "Historia de España" "Historia del arte" "Historia universal" "Una"; do
  registro "Pregunta de $n" >"$DIR/ZORVAL/$n.pre"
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
# Running: an ended program stays a zombie until it is waited for.
vivo() { [ -n "$APP" ] && kill -0 "$APP" 2>/dev/null && ! ps -o stat= -p "$APP" | grep -q Z; }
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

# What the user sees, after each key: the mode by the window's colour (or "fin" once the
# program has ended), how many boxes are open, and, with none open, whether the question box
# shows text.
visto() {
  vivo || { echo fin; return; }
  local f n m
  case "$(fondo)" in "#FFFFFF") f=reposo ;; "#804000") f=marron ;; *) f=$(fondo) ;; esac
  n=$(ventanas | grep -cvx "$PRINCIPAL" || true)
  [ "$n" -gt 0 ] && { echo "$f cajas=$n"; return; }
  exterior "$PRINCIPAL"
  # The first line of the question box, inside its border: black text or white.
  m=$(import -window root -crop "280x12+$((X + 24))+$((Y + 31))" -colorspace gray -format '%[fx:minima<0.3]' info:)
  echo "$f cajas=0 pregunta=$([ "$m" = 1 ] && echo texto || echo vacia)"
}
esperar_visto() {  # until the user sees $1, at most 3 s
  for _ in $(seq 30); do [ "$(visto)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
# Back to idle with nothing open, in a running program.
a_reposo() {
  if ! vivo; then
    if [ -n "$APP" ]; then wait "$APP" || fallo "$FILA: the program ended with an error"; fi
    arrancar
  fi
  for _ in 1 2 3; do
    local caja; caja=$(otra_ventana 1) || break
    xdotool windowactivate --sync "$caja" key Escape; sleep 0.3
  done
  xdotool windowactivate --sync "$PRINCIPAL"
  if [ "$(fondo)" != "#FFFFFF" ]; then sleep 0.6; tecla Escape; fi
  [ "$(visto)" = "reposo cajas=0 pregunta=vacia" ] || fallo "$FILA: not idle to begin with: $(visto)"
}
sesion() {  # a session on the syllabus that the letter picks
  tecla alt+e s
  otra_ventana 30 >/dev/null || fallo "$FILA: no chooser"
  tecla "$1"
  esperar_visto "marron cajas=0 pregunta=texto" || fallo "$FILA: the letter $1 started no session: $(visto)"
}
# Brings the box up, and leaves its id in CAJA.
abrir() {
  a_reposo
  case $1 in
    veredicto) sesion r; tecla F2 ;;  # Repaso: three questions
    fin) sesion u; tecla F2                 # one question: its verdict, then the end box
      xdotool windowactivate --sync "$(otra_ventana 30)" key Return
      for _ in $(seq 30); do [ "$(visto)" = "marron cajas=1" ] && break; sleep 0.1; done ;;
    guardar) tecla alt+t n
      CAJA=$(otra_ventana 30) || fallo "$FILA: no name dialog"
      xdotool windowactivate --sync "$CAJA"
      NUEVO=${NUEVO}x; escribir "nuevo $NUEVO"; tecla Return  # letters and blanks only
      esperar_visto "marron cajas=0 pregunta=vacia" || fallo "$FILA: not editing: $(visto)"
      xdotool windowactivate --sync "$PRINCIPAL"
      escribir "Pregunta"; for c in Uno Dos Tres; do tecla Tab; escribir "$c"; done
      tecla Tab space ;;  # Tab has reached Guardar pregunta
    mensaje) tecla Escape; a_reposo  # a fresh program: no session yet, a message box says so
      tecla alt+d g ;;
    nombre) tecla alt+t n  # the name dialog, a blank typed in it
      CAJA=$(otra_ventana 30) || fallo "$FILA: no name dialog"
      xdotool windowactivate --sync "$CAJA"; escribir "a " ;;
  esac
  CAJA=$(otra_ventana 30) || fallo "$FILA: no $1 box"
  xdotool windowactivate --sync "$CAJA"
}
# Closes the box by a key, a click on its button or on the title bar's close button, then
# presses the next key: espera ms after the box is seen closed (a list: once at each), or
# "r30": tapped 30 ms after the closing key, before anyone could see.
cerrar_y_pulsar() {
  local cierre=$1 espera=$2 siguiente=$3
  if [ "$espera" = r30 ]; then xdotool key --delay 30 "$cierre" "$siguiente"; return; fi
  case $cierre in
    raton) xdotool mousemove --window "$CAJA" 184 44 click 1 ;;  # the verdict's button
    cerrar) exterior "$CAJA"; xdotool mousemove $((EX + EW - 12)) $((EY + 11)) click 1 ;;  # title bar's ×
    *) xdotool key "$cierre" ;;
  esac
  [ "$siguiente" = - ] && return
  for _ in $(seq 200); do xwininfo -id "$CAJA" 2>/dev/null | grep -q IsViewable || break; sleep 0.01; done
  local cerrada t ya
  cerrada=$(date +%s%3N)
  for t in ${espera//,/ }; do  # "300,650": the key at 300 ms and again at 650 ms
    ya=$(($(date +%s%3N) - cerrada))
    [ "$t" -gt "$ya" ] && sleep "$(printf '0.%03d' $((t - ya)))"
    xdotool key "$siguiente"
  done
}
# box | closed by | ms after | next key | what the user sees then
#   Esc is never lost after a box; F2-F4 answer; Enter tapped twice presses no button, but
#   Enter 650 ms after the box (the moment does not grow with a key dropped at 300), Space after
#   Enter closed it, or the key after a box closed by the mouse (a blank typed in it first) does:
#   idle, the focus on Ayuda, whose message says the viewer is missing here. "-": only the box's own answer (Sí saves and empties the boxes, No keeps them).
NUEVO=
while read -r caja cierre espera siguiente esperado; do
  [ -z "$caja" ] && continue
  FILA="$caja $cierre $espera $siguiente"
  abrir "$caja"
  cerrar_y_pulsar "$cierre" "$espera" "$siguiente"
  sleep 0.7
  [ "$(visto)" = "$esperado" ] || fallo "$FILA: the user sees \"$(visto)\" instead of \"$esperado\""
done <<'TABLA'
veredicto Return  0   Escape reposo cajas=0 pregunta=vacia
veredicto Return  150 Escape reposo cajas=0 pregunta=vacia
veredicto Return  300 Escape reposo cajas=0 pregunta=vacia
veredicto Return  600 Escape reposo cajas=0 pregunta=vacia
veredicto Return  r30 Escape reposo cajas=0 pregunta=vacia
veredicto raton   150 Escape reposo cajas=0 pregunta=vacia
veredicto Escape  150 Escape reposo cajas=0 pregunta=vacia
veredicto Return  0   F2     marron cajas=1
veredicto Return  150 F3     marron cajas=1
veredicto space   300 F4     marron cajas=1
veredicto raton   600 F2     marron cajas=1
veredicto Return  r30 Return marron cajas=0 pregunta=texto
veredicto Return  150 Return marron cajas=0 pregunta=texto
fin       Return  0   Escape fin
fin       Return  150 Escape fin
fin       Return  300 Escape fin
fin       Return  600 Escape fin
fin       Return  r30 Return reposo cajas=0 pregunta=vacia
fin       Return  150 Return reposo cajas=0 pregunta=vacia
fin       Return  300 space  reposo cajas=1
fin       Return  300,650 Return reposo cajas=1
fin       cerrar  150 Return reposo cajas=1
nombre    cerrar  0   space  reposo cajas=1
guardar   Return  -   -      marron cajas=0 pregunta=vacia
guardar   Escape  -   -      marron cajas=0 pregunta=texto
guardar   Return  150 Escape reposo cajas=0 pregunta=vacia
guardar   Return  r30 Escape reposo cajas=0 pregunta=vacia
mensaje   Return  150 Escape fin
mensaje   cerrar  300 Escape fin
TABLA

# A key held on a box: the first press closes it, and its repeats on the window behind, past
# the half second, are still the box's: Enter on Ayuda opens nothing, Esc leaves no session.
while read -r caja cierre esperado; do
  FILA="$cierre held on $caja"
  abrir "$caja"
  xdotool keydown "$cierre"
  VISTO=
  for _ in $(seq 15); do sleep 0.1; VISTO="$VISTO $(visto)"; done
  xdotool keyup "$cierre"
  sleep 0.5
  # What was seen once the box had gone.
  case "${VISTO#*cajas=0}" in *cajas=[1-9]*) fallo "$FILA: a box opened behind it:$VISTO" ;; esac
  [ "$(visto)" = "$esperado" ] || fallo "$FILA: the user sees \"$(visto)\" instead of \"$esperado\""
done <<'TABLA'
fin       Return reposo cajas=0 pregunta=vacia
veredicto Escape marron cajas=0 pregunta=texto
TABLA

# Salir clicked to leave editing keeps the focus on it; in the next session the question takes
# it, so that Enter there leaves nothing.
FILA="Salir clicked"
a_reposo
tecla alt+t n
CAJA=$(otra_ventana 30) || fallo "$FILA: no name dialog"
xdotool windowactivate --sync "$CAJA"
escribir "otro"; tecla Return
esperar_visto "marron cajas=0 pregunta=vacia" || fallo "$FILA: not editing: $(visto)"
clic_en_salir
[ "$(visto)" = "reposo cajas=0 pregunta=vacia" ] || fallo "$FILA: the click did not leave editing: $(visto)"
sesion r
tecla Return
[ "$(visto)" = "marron cajas=0 pregunta=texto" ] || fallo "$FILA: Enter on the question: $(visto)"

# A menu closed by one Esc keeps the menu bar's focus, with no title highlighted, into the next
# session: the answer keys and Esc still work there.
while read -r menu eleccion siguiente esperado; do
  FILA="menu $menu Esc, $eleccion, $siguiente"
  a_reposo
  tecla "$menu" Escape
  sesion "$eleccion"
  tecla "$siguiente"
  [ "$(visto)" = "$esperado" ] || fallo "$FILA: the user sees \"$(visto)\" instead of \"$esperado\""
done <<'TABLA'
alt+t Down F2     marron cajas=1
alt+e h    Escape reposo cajas=0 pregunta=vacia
alt+a Down F4     marron cajas=1
alt+t h    F3     marron cajas=1
TABLA

# The delete confirmation: "historia del" typed on from the chooser deletes nothing; a key
# pressed after a pause answers it.
FILA="delete"; a_reposo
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
