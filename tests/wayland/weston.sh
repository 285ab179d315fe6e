#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a Wayland desktop: a weston of its own (headless backend, in a private runtime
# folder), stopped again at the end.
#   xwayland  both displays, as GNOME sets them up: the program started by its menu entry runs on
#             X11 and its main window stands where the layout puts it; then the bench's windows.
#   wayland   Wayland alone: the program starts as a Wayland client; then a whole session.
# Where windows stand is read from weston's scene graph (weston --debug, weston-debug).
# Arguments: mode, the program, the bench program, the source folder, the build folder.
set -euo pipefail
MODO=$1 BINARIO=$2 PRUEBA=$3 FUENTE=$4 COMPILACION=$5
DIR=$(mktemp -d)
WESTON= APP=
fin() {
  [ -n "$APP" ] && kill -9 "$APP" 2>/dev/null
  # weston ends its own clients and XWayland.
  [ -n "$WESTON" ] && kill "$WESTON" 2>/dev/null && { timeout 10 tail --pid="$WESTON" -f /dev/null || kill -9 "$WESTON"; }
  rm -rf "$DIR"
}
trap fin EXIT
fallo() { echo "FALLO: $*"; exit 1; }

if ! command -v weston >/dev/null; then echo "SKIP: weston is not installed"; exit 77; fi
export XDG_RUNTIME_DIR=$DIR/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=wl-zorval XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
unset DISPLAY QT_QPA_PLATFORM
opciones=(--backend=headless-backend.so --width=1280 --height=1024 --socket="$WAYLAND_DISPLAY" --idle-time=0 --debug)
if [ "$MODO" = xwayland ]; then
  opciones+=(--xwayland)
  # XWayland's socket folder, made as an X server makes it.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
fi
timeout 220 weston "${opciones[@]}" >"$DIR/weston.log" 2>&1 &
WESTON=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && { [ "$MODO" != xwayland ] || grep -q "xserver listening" "$DIR/weston.log"; } && break
  kill -0 "$WESTON" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$WESTON" 2>/dev/null || [ ! -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then
  echo "SKIP: weston does not start on this machine:"; tail -5 "$DIR/weston.log"; exit 77
fi
if [ "$MODO" = xwayland ]; then
  PANTALLA=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$DIR/weston.log" | head -1)
  [ -n "$PANTALLA" ] || fallo "weston started no XWayland: $(tail -3 "$DIR/weston.log")"
  export DISPLAY=$PANTALLA
fi

# The place and extent weston gives the view of top-level window 'ZORVAL' (of process $1, if
# given): "x y x2 y2".
vista() {
  weston-debug scene-graph 2>/dev/null | awk -v pid="${1:-}" '
    /View .*top-level window .ZORVAL./ { dentro = (pid == "" || index($0, "PID " pid ",") > 0); next }
    dentro && /position:/ { gsub(/[(),]/, " "); print $2, $3, $5, $6; exit }'
}
esperar_vista() {
  local v
  for _ in $(seq 100); do v=$(vista "$@"); [ -n "$v" ] && { echo "$v"; return 0; }; sleep 0.1; done
  return 1
}
plataforma() { grep -o 'libQt6XcbQpa\|libQt6WaylandClient' "/proc/$1/maps" 2>/dev/null | sort -u | tr '\n' ' '; }

mkdir "$DIR/ZORVAL"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
cp "$FUENTE/assets/sonidos/"*.wav "$FUENTE/assets/ejemplo/"*.pre "$DIR/ZORVAL/"

if [ "$MODO" = xwayland ]; then
  # Started as the desktop starts it: the menu entry that ./instalar puts, its Exec line as it stands.
  ZORVAL_CARPETA_INSTALADA=$DIR/ZORVAL cmake --install "$COMPILACION" --component escritorio \
    --prefix "$DIR/datos" >/dev/null
  ENTRADA=$DIR/datos/applications/zorval.desktop
  EXEC=$(sed -n 's/^Exec=//p' "$ENTRADA")
  [ "$EXEC" = "\"$DIR/ZORVAL/zorval\"" ] || fallo "the menu entry runs $EXEC"
  (cd "$(sed -n 's/^Path=//p' "$ENTRADA")" && exec "$DIR/ZORVAL/zorval") >"$DIR/programa.log" 2>&1 &
  APP=$!
  V=$(esperar_vista) || fallo "weston shows no main window: $(cat "$DIR/programa.log")"
  [ "$(plataforma "$APP")" = "libQt6XcbQpa " ] || fallo "the program runs on $(plataforma "$APP")"
  sleep 0.5
  V=$(vista)
  read -r VX VY VX2 VY2 <<<"$V"
  # The layout: 98 % × 92 % of the 1280 × 1024 screen, centred, 225 twips (15 pixels) above the middle.
  read -r EX EY EW EH < <(awk 'BEGIN { w = 0.98 * 1280; h = 0.92 * 1024; printf "%d %d %d %d\n",
    (1280 - w) / 2 + 0.5, (1024 - h) / 2 - 15 + 0.5, w + 0.5, h + 0.5 }')
  XID=$(xdotool search --onlyvisible --pid "$APP" | head -1)
  TAMANO=$(xwininfo -id "$XID" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }')
  # Weston reports no frame to the program (no _NET_FRAME_EXTENTS), so the client area is taken for
  # the outer size. It draws its frame (border and title bar) inside a 32-pixel shadow, and puts the
  # frame's outer corner where the program asked.
  SOMBRA=32
  echo "main window ${TAMANO}, weston's view $VX,$VY to $VX2,$VY2; the layout: $EX,$EY ${EW}x$EH"
  [ "$TAMANO" = "${EW}x$EH" ] || fallo "main window ${TAMANO}, the layout gives ${EW}x$EH"
  [ $((VX + SOMBRA)) = "$EX" ] && [ $((VY + SOMBRA)) = "$EY" ] ||
    fallo "main window's frame at $((VX + SOMBRA)),$((VY + SOMBRA)), the layout puts it at $EX,$EY"
  kill "$APP"; wait "$APP" 2>/dev/null || true; APP=
  timeout 120 "$PRUEBA" --gtest_filter='Escritorio.WithXWayland*'
else
  (cd "$DIR/ZORVAL" && exec ./zorval) >"$DIR/programa.log" 2>&1 &
  APP=$!
  V=$(esperar_vista "$APP") || fallo "weston shows no window of the program: $(cat "$DIR/programa.log")"
  [ "$(plataforma "$APP")" = "libQt6WaylandClient " ] || fallo "the program runs on $(plataforma "$APP")"
  echo "main window as a Wayland client; weston's view: $V"
  kill "$APP"; wait "$APP" 2>/dev/null || true; APP=
  timeout 120 "$PRUEBA" --gtest_filter='Escritorio.WaylandAlone*'
fi
