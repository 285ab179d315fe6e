# SPDX-License-Identifier: GPL-3.0-or-later
# What the scripts that drive the real windows on an X display share; sourced, never run.
# Needs xdotool, xwininfo, xprop and ImageMagick's import.

fallo() { echo "FALLO: $*"; exit 1; }

# The visible windows of a process, one id a line (none yet: nothing).
ventanas_de() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }

# Until the command succeeds, at most the given seconds: esperar SEGUNDOS ORDEN...
esperar() {
  local s=$1; shift
  for _ in $(seq $((s * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

tiene_ventana() { [ -n "$(ventanas_de "$1")" ]; }
# Until the process shows a window, at most the given seconds: esperar_ventana PID SEGUNDOS.
esperar_ventana() { esperar "$2" tiene_ventana "$1"; }

# Keys pressed on the active window as a user does, with a pause to let each land.
tecla() { xdotool key --delay 150 "$@"; sleep 0.4; }
# A key pressed on the given window, made active first (falls back to the active one).
pulsar() { xdotool windowactivate --sync "$1" key "$2" 2>/dev/null || xdotool key "$2"; }
# Text typed on the active window, a character every given milliseconds (60 unless told).
escribir() { xdotool type --delay "${2:-60}" "$1"; }

# Outer geometry of a window: EX EY EW EH, and its client's X Y WIDTH HEIGHT. xwininfo gives the
# client's place on the screen (xdotool's is off by the frame with a reparenting window
# manager); the frame comes from _NET_FRAME_EXTENTS.
exterior() {
  local info m
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  WIDTH=$(awk '/Width:/ { print $NF }' <<<"$info")
  HEIGHT=$(awk '/Height:/ { print $NF }' <<<"$info")
  m=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r L R T B <<<"${m:-0 0 0 0}"
  EX=$((X - L)); EY=$((Y - T)); EW=$((WIDTH + L + R)); EH=$((HEIGHT + T + B))
}
# Pixel of the screen at x, y as #RRGGBB.
color() { /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
# The background colour of a main window, just inside its left edge: white idle, brown at work.
fondo_de() { exterior "$1"; color $((X + 6)) $((Y + HEIGHT / 2)); }
