#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window at start under real window managers (openbox, and metacity where it is
# installed), each on a display of its own: it first shows at the layout's place and outer size,
# frame included, it does not move after that, and it is drawn whole no more often than a bare Qt
# window is under the same window manager (which draws it again on each of its exposures).
#   colocacion_x11.sh VIGIA ZORVAL VENTANA_VACIA FUENTE
set -euo pipefail
VIGIA=$1 BINARIO=$2 VACIA=$3 FUENTE=$4
DIR=$(mktemp -d)
PIDS=()
fin() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$DIR"
}
trap fin EXIT
fallo() { echo "FALLO: $*"; exit 1; }

mkdir "$DIR/ZORVAL" "$DIR/xdg"
chmod 700 "$DIR/xdg"
cp "$BINARIO" "$DIR/ZORVAL/zorval"
cp "$FUENTE/assets/ejemplo/"*.pre "$DIR/ZORVAL/"
export XDG_RUNTIME_DIR=$DIR/xdg PULSE_SERVER="unix:$DIR/sin-sonido"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The layout: 98 % × 92 % of the 1280 × 1024 screen, centred, 225 twips (15 pixels) above the middle.
ESPERADO=$(awk 'BEGIN { w = 0.98 * 1280; h = 0.92 * 1024; printf "%d %d %d %d\n",
  (1280 - w) / 2 + 0.5, (1024 - h) / 2 - 15 + 0.5, w + 0.5, h + 0.5 }')
completas() { grep -c '^pintura .* completa$' "$1" || true; }

gestores=(openbox)
command -v metacity >/dev/null && gestores+=(metacity) || echo "metacity is not installed: openbox only"
for gestor in "${gestores[@]}"; do
  # A display number no one else holds: Xvfb picks it and says it once it is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$DIR/pantalla" >"$DIR/xvfb.log" 2>&1 &
  XVFB=$!
  PIDS+=("$XVFB")
  for _ in $(seq 100); do [ -s "$DIR/pantalla" ] && break; sleep 0.1; done
  [ -s "$DIR/pantalla" ] || fallo "Xvfb did not start: $(tail -3 "$DIR/xvfb.log")"
  export DISPLAY=":$(head -1 "$DIR/pantalla")"
  case $gestor in
    openbox) openbox --sm-disable >"$DIR/$gestor.log" 2>&1 & ;;
    metacity) metacity --replace >"$DIR/$gestor.log" 2>&1 & ;;
  esac
  GESTOR=$!
  PIDS+=("$GESTOR")
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fallo "$gestor did not start: $(tail -3 "$DIR/$gestor.log")"

  "$VIGIA" --detalle 1000 "$DIR/ZORVAL/zorval" >"$DIR/zorval.txt" || fallo "$gestor: $(cat "$DIR/zorval.txt")"
  "$VIGIA" --detalle 1000 "$VACIA" >"$DIR/vacia.txt" || fallo "$gestor: the bare window: $(cat "$DIR/vacia.txt")"
  echo "$gestor: $(tr '\n' ';' <"$DIR/zorval.txt")"
  echo "$gestor, bare window: $(tr '\n' ';' <"$DIR/vacia.txt")"
  MAPA=$(sed -n 's/^mapa //p' "$DIR/zorval.txt")
  [ "$MAPA" = "$ESPERADO" ] || fallo "$gestor: first shown at $MAPA (x y width height), the layout gives $ESPERADO"
  ! grep '^sitio' "$DIR/zorval.txt" || fallo "$gestor: the window moved after it was shown"
  [ "$(completas "$DIR/zorval.txt")" -le "$(completas "$DIR/vacia.txt")" ] ||
    fallo "$gestor: drawn whole $(completas "$DIR/zorval.txt") times, a bare window $(completas "$DIR/vacia.txt")"

  kill "$GESTOR" "$XVFB"
  wait "$GESTOR" "$XVFB" 2>/dev/null || true
  PIDS=()
  rm -f "$DIR/pantalla"
done
