#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under Xvfb with openbox, waits for its window and saves a screenshot.
#   scripts/captura.sh [salida.png] [carpeta-de-programa]
# With a display already set (DISPLAY), uses it instead of starting one.
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
SALIDA=${1:-captura.png}
CARPETA=${2:-$RAIZ/build/ZORVAL}
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
if [ -z "${DISPLAY:-}" ]; then
  N=90
  while [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
  Xvfb ":$N" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  PIDS+=($!)
  export DISPLAY=":$N"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  setxkbmap es  # a Spanish keyboard, as on every test display (-noreset keeps it)
  openbox >/dev/null 2>&1 &
  PIDS+=($!)
  # A window mapped while openbox is still starting may stay unmapped (a bare Qt window too).
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
fi
"$CARPETA/zorval" &
PROGRAMA=$!
PIDS+=($PROGRAMA)
timeout 20 xdotool search --sync --onlyvisible --pid "$PROGRAMA" --name '^ZORVAL$' >/dev/null
sleep 1
/usr/bin/import -window root "$SALIDA"
echo "$SALIDA"
