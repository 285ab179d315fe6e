#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The help viewer is a program of its own: it opens beside the real program, stays open after
# the program ends, takes every later request in its one window, and is the only process that
# loads Qt Help and its SQL driver.
#   visor_aparte.sh CARPETA_DEL_PROGRAMA   (the build's program folder)
set -euo pipefail
: "${DISPLAY:?needs the display that ./test provides}"
. "$(dirname "$0")/../comun/x11.sh"
ORIGEN=$1
DIR=$(mktemp -d)
PIDS=()
visores() {  # the viewer processes started from our program folder
  local p
  for p in $(pgrep -x zorval-visor || true); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$DIR/ZORVAL/zorval-visor" ] && echo "$p"
  done
  return 0
}
limpiar() {
  for p in "${PIDS[@]}" $(visores); do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$DIR"
}
trap limpiar EXIT
mkdir -p "$DIR/ZORVAL" "$DIR/xdg"
chmod 700 "$DIR/xdg"
export XDG_RUNTIME_DIR="$DIR/xdg"
cp "$ORIGEN/zorval" "$ORIGEN/zorval-visor" "$ORIGEN/ZORVAL.HLP" "$DIR/ZORVAL/"

ventana_de() { ventanas_de "$1" | head -1; }
titulo_visor() {  # the title of the one viewer window, "" if none
  local v
  v=$(visores)
  [ "$(echo "$v" | grep -c .)" = 1 ] || { echo ""; return 0; }
  xdotool getwindowname "$(ventana_de "$v")" 2>/dev/null || echo ""
}
muestra() { [ "$(titulo_visor)" = "$1" ]; }
sin_visor() { [ -z "$(visores)" ]; }
arrancar() {
  "$DIR/ZORVAL/zorval" & PROGRAMA=$!; PIDS+=($PROGRAMA)
  esperar_ventana $PROGRAMA 20 || fallo "the program shows no window"
  PRINCIPAL=$(ventana_de $PROGRAMA)
}

# F1 on the idle main window: the contents topic, in a process of its own.
arrancar
xdotool windowactivate --sync "$PRINCIPAL" key F1
esperar 20 muestra "Ayuda de ZORVAL" || fallo "F1 opened no viewer (title '$(titulo_visor)')"
VISOR=$(visores)
[ "$VISOR" != "$PROGRAMA" ] || fallo "the viewer is the program's own process"
grep -q libQt6Help "/proc/$VISOR/maps" || fallo "the viewer has no Qt Help (the check below is void)"
grep -qE 'libQt6Help|libQt6Sql|libqsqlite' "/proc/$PROGRAMA/maps" && fallo "the program loads Qt Help or SQL"
# The program's side of the channel is plain system calls: no network library of its own.
readelf -d "$DIR/ZORVAL/zorval" | grep -q 'libQt6Network' && fallo "the program links Qt Network"

# Salir with Esc: the program ends, the viewer stays open on its topic.
xdotool windowactivate --sync "$PRINCIPAL" key Escape
esperar 10 bash -c "! kill -0 $PROGRAMA 2>/dev/null" || fallo "Esc did not end the program"
wait $PROGRAMA || fallo "the program ended with an error"
sleep 0.5
[ "$(visores)" = "$VISOR" ] || fallo "the viewer did not outlive the program"
muestra "Ayuda de ZORVAL" || fallo "the viewer's window is gone after the program ended"

# A later copy of the program asks for the version topic: the same viewer shows it.
arrancar
xdotool windowactivate --sync "$PRINCIPAL" key alt+a
sleep 0.3
xdotool key v
esperar 20 muestra "Versión del programa - Ayuda de ZORVAL" || fallo "the open viewer did not show the version topic ('$(titulo_visor)')"
[ "$(visores)" = "$VISOR" ] || fallo "a second viewer was started: $(visores | tr '\n' ' ')"
grep -qE 'libQt6Help|libQt6Sql|libqsqlite' "/proc/$PROGRAMA/maps" && fallo "the program loaded Qt Help or SQL for help"
kill $PROGRAMA; wait $PROGRAMA 2>/dev/null || true

# A stopped viewer (kill -STOP): F1 starts no second viewer beside it, and the request waits
# for it; once it runs again it shows it.
arrancar
kill -STOP "$VISOR"
xdotool windowactivate --sync "$PRINCIPAL" key F1
sleep 3
[ "$(visores)" = "$VISOR" ] || { kill -CONT "$VISOR"; fallo "a second viewer started beside the stopped one: $(visores | tr '\n' ' ')"; }
kill -CONT "$VISOR"
esperar 20 muestra "Ayuda de ZORVAL" || fallo "the viewer did not show the request made while it was stopped ('$(titulo_visor)')"
kill $PROGRAMA; wait $PROGRAMA 2>/dev/null || true

# Closing the window ends the viewer.
xdotool windowactivate --sync "$(ventana_de "$VISOR")" key alt+F4
esperar 10 sin_visor || fallo "the viewer lives on with its window closed"

# Two requests at the same instant with no viewer open: one viewer, which shows one of them.
"$DIR/ZORVAL/zorval-visor" --tema "$DIR/ZORVAL/zorval.hlp" 82 & PIDS+=($!)
"$DIR/ZORVAL/zorval-visor" --tema "$DIR/ZORVAL/zorval.hlp" 110 & PIDS+=($!)
esperar 20 bash -c "t=\$(xdotool search --onlyvisible --name ' - Ayuda de ZORVAL\$' 2>/dev/null | wc -l); [ \"\$t\" -ge 1 ]" ||
  fallo "no viewer for two requests at once"
sleep 1
[ "$(visores | grep -c .)" = 1 ] || fallo "two requests at once left $(visores | grep -c .) viewers"
case "$(titulo_visor)" in
  "Sesión de preguntas - Ayuda de ZORVAL" | "Respondiendo preguntas - Ayuda de ZORVAL") ;;
  *) fallo "the viewer shows '$(titulo_visor)'" ;;
esac
xdotool windowactivate --sync "$(ventana_de "$(visores)")" key alt+F4
esperar 10 sin_visor || fallo "the viewer lives on with its window closed"
wait
echo "1 passed, 0 failed"
