#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ./run with no graphical session, or with a display that is not there, says so in Spanish
# and stops before it builds anything.
set -uo pipefail
RUN=$1
fallo() { echo "FALLO: $*"; exit 1; }
comprobar() {  # what the message must name, then the environment
  local esperado=$1; shift
  local salida r
  salida=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$RUN" 2>&1); r=$?
  echo "$salida"
  [ "$r" -ne 0 ] || fallo "./run went on ($*)"
  grep -q "necesita una sesión gráfica" <<<"$salida" || fallo "no plain message ($*)"
  grep -q "$esperado" <<<"$salida" || fallo "the message does not say '$esperado' ($*)"
  grep -q "Instalando\|ninja\|Building" <<<"$salida" && fallo "./run built before telling ($*)"
  return 0
}
comprobar "DISPLAY y WAYLAND_DISPLAY están vacías" -u DISPLAY
comprobar "pantalla :7999" DISPLAY=:7999
echo "run: todo bien"
