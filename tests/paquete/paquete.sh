#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package for real: built from a clean copy, checked by lintian and appstreamcli,
# installed with apt-get, started by two ordinary users under the test display, upgraded,
# removed and purged — and each user's syllabi are still there at the end. The machine is left
# as it was found: whatever this script installed is purged again, also when it fails half-way.
# Arguments: the source folder and a build folder with the program built (for ./instalar).
set -euo pipefail
FUENTE=$1
COMPILACION=$2
# shellcheck source=tests/comun/x11.sh
. "$FUENTE/tests/comun/x11.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "Instalar un paquete pide ser root; esta prueba se salta."
  exit 77
fi
[ -n "${DISPLAY:-}" ] || fallo "hace falta una pantalla (DISPLAY), como la que pone ./test"
estado=$(dpkg-query -W -f='${db:Status-Status}' zorval 2>/dev/null || true)
if [ -n "$estado" ] && [ "$estado" != not-installed ]; then
  fallo "ya hay un paquete zorval en esta máquina ($estado); esta prueba no lo toca"
fi

RAIZ=$(mktemp -d /tmp/zorval-prueba-paquete.XXXXXX)
chmod 755 "$RAIZ"
INSTALADO=0
PIDS=()
# Every package our apt-get unpacks is noted: those that were not here before go again at the end.
apt() {
  local estado=0
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y "$@" >"$RAIZ/apt.log" 2>&1 || estado=$?
  sed -n 's/^Unpacking \([^ :]*\).*/\1/p' "$RAIZ/apt.log" >>"$RAIZ/tocados"
  return $estado
}
traidos() { sort -u "$RAIZ/tocados" 2>/dev/null | while read -r p; do grep -q "^$p " "$RAIZ/antes" || echo "$p"; done; }
fin() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$INSTALADO" = 1 ]; then
    # shellcheck disable=SC2046
    apt purge zorval $(traidos | grep -vx zorval) || cat "$RAIZ/apt.log"
  fi
  rm -rf "$RAIZ"
}
trap fin EXIT
fallos=0
mal() { echo "FALLO: $*" >&2; fallos=$((fallos + 1)); }

# Ordinary users: a user id no account and no process has, a home and a runtime folder.
USUARIOS=()
nuevo_usuario() {
  local n=$((61000 + ($$ % 400) * 2))
  while getent passwd "$n" >/dev/null || pgrep -U "$n" >/dev/null || [[ " ${USUARIOS[*]} " == *" $n "* ]]; do
    n=$((n + 1))
  done
  USUARIOS+=("$n")
  mkdir -m 755 "$RAIZ/casa-$n"
  mkdir -m 700 "$RAIZ/run-$n"
  chown "$n:$n" "$RAIZ/casa-$n" "$RAIZ/run-$n"
}
casa() { echo "$RAIZ/casa-$1"; }
# A command as that user, with only what a desktop session would give him.
orden_de() {
  ORDEN=(setpriv --reuid="$1" --regid="$1" --clear-groups env -i HOME="$(casa "$1")" LOGNAME="u$1"
    XDG_RUNTIME_DIR="$RAIZ/run-$1" DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8)
}
como() {
  orden_de "$1"
  shift
  "${ORDEN[@]}" "$@"
}
# Starts a program as the user from his home and waits for its main window: PID and VENTANA.
abrir() {
  local n=$1
  shift
  orden_de "$n"
  (cd "$(casa "$n")" && exec "${ORDEN[@]}" "$@") >>"$RAIZ/programa-$n.log" 2>&1 &
  PID=$!
  PIDS+=("$PID")
  esperar_ventana "$PID" 30 || { cat "$RAIZ/programa-$n.log" >&2; fallo "$* no abre su ventana como el usuario $n"; }
  VENTANA=$(ventanas_de "$PID" | head -1)
}
# Esc on the idle main window ends the program.
cerrar() {
  pulsar "$VENTANA" Escape
  esperar 10 sh -c "! kill -0 $PID 2>/dev/null" || mal "el programa $PID no se cierra con Esc"
}
huella() { sha256sum "$1" | cut -d' ' -f1; }
estado_dpkg() { dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' | sort; }

# --- Built in a clean copy of the tracked files, checked before anything is installed.
inicio=$SECONDS
DEB_BUILD_OPTIONS=noddebs bash "$FUENTE/scripts/paquete.sh" "$RAIZ/deb" >"$RAIZ/construir.log" 2>&1 ||
  { tail -40 "$RAIZ/construir.log"; fallo "scripts/paquete.sh no construye el paquete"; }
DEB=$(ls "$RAIZ"/deb/zorval_*_"$(dpkg --print-architecture)".deb)
echo "Paquete $(basename "$DEB"): $(stat -c %s "$DEB") bytes, construido en $((SECONDS - inicio)) s"
dpkg-deb -f "$DEB" Depends
if ! lintian --fail-on error,warning --info "$DEB" >"$RAIZ/lintian.log" 2>&1; then
  cat "$RAIZ/lintian.log"
  mal "lintian ve errores o avisos"
fi
grep -v 'root privileges' "$RAIZ/lintian.log" || true
dpkg-deb -x "$DEB" "$RAIZ/contenido"
appstreamcli validate --no-net "$RAIZ"/contenido/usr/share/metainfo/*.metainfo.xml >"$RAIZ/appstream.log" 2>&1 ||
  { cat "$RAIZ/appstream.log"; mal "appstreamcli no valida los metadatos"; }
desktop-file-validate "$RAIZ/contenido/usr/share/applications/zorval.desktop" ||
  mal "la entrada del menú no es válida"

# --- Installed for real.
estado_dpkg >"$RAIZ/antes"
INSTALADO=1
apt install --no-install-recommends "$DEB" || { cat "$RAIZ/apt.log"; fallo "apt-get no instala el paquete"; }
for f in /usr/bin/zorval /usr/bin/zorval-temario /usr/lib/zorval/ZORVAL.HLP /usr/lib/zorval/Zorval1.wav \
  /usr/lib/zorval/Zorval2.wav /usr/lib/zorval/zorval-visor /usr/share/applications/zorval.desktop \
  /usr/share/icons/hicolor/48x48/apps/zorval.png /usr/share/zorval/ejemplos/"Cultura general.pre"; do
  [ -e "$f" ] || mal "el paquete no instala $f"
done
for orden in zorval zorval-temario; do
  [ "$(man -w "$orden" 2>/dev/null)" = "/usr/share/man/man1/$orden.1.gz" ] || mal "man no encuentra $orden"
done

# --- Two users, each with a folder of his own made on first start.
nuevo_usuario
nuevo_usuario
U1=${USUARIOS[0]} U2=${USUARIOS[1]}
C1=$(casa "$U1")/ZORVAL C2=$(casa "$U2")/ZORVAL
abrir "$U1" zorval
P1=$PID V1=$VENTANA
[ "$(xdotool getwindowname "$V1")" = ZORVAL ] || mal "la primera ventana no se llama ZORVAL"
xprop -id "$V1" WM_CLASS | grep -q '"zorval"' || mal "la ventana no es de la clase zorval (StartupWMClass)"
esperar 5 sh -c "[ \"\$(head -n1 '$C1/.zorval.lock' 2>/dev/null)\" = $P1 ]" ||
  mal "el cerrojo de la copia abierta no está en la carpeta del usuario"
[ "$(fondo_de "$V1")" = "#FFFFFF" ] || mal "la ventana principal no abre en reposo (fondo $(fondo_de "$V1"))"
/usr/bin/import -window root "$COMPILACION/paquete-primera-ventana.png" 2>/dev/null || true
[ "$(stat -c '%u %a' "$C1")" = "$U1 700" ] || mal "la carpeta nueva no es solo de su usuario: $(stat -c '%u %a' "$C1")"
cmp -s "$C1/Cultura general.pre" "/usr/share/zorval/ejemplos/Cultura general.pre" ||
  mal "la carpeta nueva no tiene el temario de ejemplo"
for f in ZORVAL.HLP Zorval1.wav Zorval2.wav zorval-visor zorval; do
  [ "$(readlink "$C1/$f")" = "/usr/lib/zorval/$f" ] || mal "$f no está junto al programa en la carpeta del usuario"
done
como "$U1" zorval-temario listar | grep -q '^Cultura general.pre  *10 preguntas' ||
  mal "zorval-temario listar no ve la carpeta del usuario"
# The exam's PDF module is the installed one, beside the tool in /usr/lib/zorval.
[ -e /usr/lib/zorval/libzorval-examen.so ] || mal "el paquete no instala el módulo del examen"
como "$U1" sh -c 'cd && zorval-temario examen --modelos=2 "ZORVAL/Cultura general.pre" examen.pdf' >/dev/null ||
  mal "zorval-temario examen no hace el PDF con el paquete"
# The Ayuda button, which has the focus at start: the installed help viewer opens the help
# file beside the program at the topic of the idle window. A program of that name that the
# user put in his folder in place of the link is not what runs.
# What such a program would leave goes to a folder every user may write.
MARCAS=$RAIZ/marcas
mkdir -m 1777 "$MARCAS"
como "$U1" sh -c "rm '$C1/zorval-visor' && printf '#!/bin/sh\ntouch $MARCAS/visor-de-la-carpeta\n' >'$C1/zorval-visor' && chmod 755 '$C1/zorval-visor'"
titulos_de() { for v in $(ventanas_de "$1"); do xdotool getwindowname "$v"; done; }
pulsar "$V1" space
esperar 20 pgrep -u "$U1" -x zorval-visor >/dev/null || mal "el botón Ayuda no abre el visor de la ayuda"
VISOR=$(pgrep -u "$U1" -x zorval-visor | head -1 || true)
if [ -n "$VISOR" ]; then
  PIDS+=("$VISOR")
  [ "$(readlink "/proc/$VISOR/exe")" = /usr/lib/zorval/zorval-visor ] ||
    mal "el visor no es el instalado: $(readlink "/proc/$VISOR/exe")"
  esperar 20 sh -c "$(declare -f ventanas_de titulos_de); titulos_de $VISOR | grep -q '^La ventana principal en reposo - Ayuda de ZORVAL\$'" ||
    mal "el visor no muestra un tema de la ayuda: $(titulos_de "$VISOR")"
  kill "$VISOR" 2>/dev/null || true
fi
[ ! -e "$MARCAS/visor-de-la-carpeta" ] || mal "el botón Ayuda ejecuta el zorval-visor de la carpeta del usuario"

# A syllabus of the first user's; the second user neither sees it nor can look into his folder.
printf '"¿Capital de Francia?","París","Roma","Lisboa"\r\n' >"$RAIZ/mio.csv"
chmod 644 "$RAIZ/mio.csv"
como "$U1" zorval-temario importar "$RAIZ/mio.csv" "$C1/Mio.pre" || mal "el usuario no puede escribir un temario"
como "$U1" rm "$C1/Cultura general.pre"
abrir "$U2" zorval
P2=$PID V2=$VENTANA
[ -d "$C2" ] && [ ! -e "$C2/Mio.pre" ] || mal "el segundo usuario no tiene su propia carpeta"
como "$U2" ls "$C1" >/dev/null 2>&1 && mal "el segundo usuario puede ver la carpeta del primero"
como "$U2" zorval-temario listar | grep -q Mio && mal "zorval-temario del segundo usuario ve un temario del primero"
VENTANA=$V1 PID=$P1 cerrar
VENTANA=$V2 PID=$P2 cerrar
[ ! -e "$C1/.zorval.lock" ] || mal "el cerrojo sigue ahí después de cerrar"
MIO=$(huella "$C1/Mio.pre")

# --- A folder everyone can write, where another user has put a program named like the help
# viewer: the first user's ZORVAL refuses it and says why; that program never runs as him.
COMPARTIDA=$RAIZ/compartida
mkdir -m 1777 "$COMPARTIDA"
como "$U2" sh -c "printf '#!/bin/sh\ntouch $MARCAS/ejecutado-por-\$(id -u)\n' >'$COMPARTIDA/zorval-visor' && chmod 755 '$COMPARTIDA/zorval-visor'"
orden_de "$U1"
(cd "$(casa "$U1")" && exec "${ORDEN[@]}" ZORVAL_CARPETA="$COMPARTIDA" zorval) >"$RAIZ/compartida.log" 2>&1 &
PID=$!
PIDS+=("$PID")
if esperar_ventana "$PID" 30; then
  # Space: the Ayuda button of a main window, or Aceptar of a box.
  pulsar "$(ventanas_de "$PID" | head -1)" space
  sleep 2
fi
[ ! -e "$MARCAS/ejecutado-por-$U1" ] || mal "ZORVAL ejecuta un programa de otro usuario en una carpeta de todos"
grep -q "No se puede preparar la carpeta de ZORVAL $COMPARTIDA: otros usuarios pueden escribir en ella" "$RAIZ/compartida.log" ||
  { cat "$RAIZ/compartida.log" >&2; mal "ZORVAL no rechaza una carpeta donde todos pueden escribir"; }
esperar 10 sh -c "! kill -0 $PID 2>/dev/null" || mal "ZORVAL sigue abierto sobre una carpeta de todos"
[ ! -e "$COMPARTIDA/.zorval.lock" ] || mal "ZORVAL arranca en una carpeta de todos"

# --- An upgrade over it: the same package with a later version.
dpkg-deb -R "$DEB" "$RAIZ/nuevo"
sed -i 's/^Version: .*/&+prueba1/' "$RAIZ/nuevo/DEBIAN/control"
dpkg-deb --root-owner-group -b "$RAIZ/nuevo" "$RAIZ/zorval-nuevo.deb" >/dev/null
apt install --no-install-recommends "$RAIZ/zorval-nuevo.deb" || { cat "$RAIZ/apt.log"; fallo "no se actualiza"; }
dpkg-query -W -f='${Version}' zorval | grep -q '+prueba1$' || mal "la actualización no se instaló"
[ "$(huella "$C1/Mio.pre")" = "$MIO" ] || mal "actualizar ha cambiado el temario del usuario"
abrir "$U1" zorval
cerrar
[ ! -e "$C1/Cultura general.pre" ] || mal "el ejemplo borrado por el usuario vuelve tras actualizar"
[ "$(huella "$C1/Mio.pre")" = "$MIO" ] || mal "abrir tras actualizar ha cambiado el temario"

# --- Beside ./instalar: a folder that ./instalar made works with the package's program too.
nuevo_usuario
U3=${USUARIOS[2]}
C3=$(casa "$U3")/ZORVAL
HOME=$(casa "$U3") ZORVAL_COMPILACION=$COMPILACION "$FUENTE/instalar" >"$RAIZ/instalar.log" 2>&1 ||
  { cat "$RAIZ/instalar.log"; fallo "./instalar no instala"; }
chown -R "$U3:$U3" "$(casa "$U3")"
abrir "$U3" zorval
[ -f "$C3/ZORVAL.HLP" ] && [ ! -L "$C3/ZORVAL.HLP" ] || mal "el programa del paquete cambia lo que puso ./instalar"
cerrar
abrir "$U3" "$C3/zorval"
cerrar
# And ./instalar over a folder the package made: its copies replace the links, never what they lead to.
HOME=$(casa "$U1") ZORVAL_COMPILACION=$COMPILACION "$FUENTE/instalar" >"$RAIZ/instalar.log" 2>&1 ||
  { cat "$RAIZ/instalar.log"; mal "./instalar no instala sobre una carpeta hecha por el paquete"; }
[ -z "$(dpkg --verify zorval)" ] || mal "./instalar ha escrito en los archivos del paquete: $(dpkg --verify zorval)"
[ "$(huella "$C1/Mio.pre")" = "$MIO" ] || mal "./instalar ha cambiado el temario del usuario"

# --- Removed and purged: the syllabi stay, and the user is told so.
apt remove zorval || { cat "$RAIZ/apt.log"; fallo "no se quita"; }
grep -q "no se ha borrado ninguno" "$RAIZ/apt.log" || mal "quitar el paquete no dice que los temarios siguen"
# shellcheck disable=SC2046
apt purge zorval $(traidos | grep -vx zorval) || { cat "$RAIZ/apt.log"; fallo "no se purga"; }
INSTALADO=0
[ "$(huella "$C1/Mio.pre")" = "$MIO" ] || mal "quitar el paquete ha tocado el temario del usuario"
[ -f "$C3/ZORVAL.HLP" ] && [ -x "$C3/zorval" ] || mal "quitar el paquete ha tocado lo que puso ./instalar"
for f in /usr/lib/zorval /usr/bin/zorval /usr/share/zorval /usr/share/applications/zorval.desktop; do
  [ ! -e "$f" ] || mal "$f sigue ahí después de purgar"
done
# Every package this test unpacked is as it was (other programs may install things meanwhile).
estado_dpkg >"$RAIZ/despues"
for p in $(sort -u "$RAIZ/tocados"); do
  [ "$(grep "^$p " "$RAIZ/antes" || true)" = "$(grep "^$p " "$RAIZ/despues" || true)" ] ||
    mal "el paquete $p no queda como estaba"
done
grep -q '^zorval$' "$RAIZ/tocados" || mal "no se sabe qué instaló apt-get"

echo "Prueba del paquete: $((SECONDS - inicio)) s"
[ "$fallos" = 0 ] || exit 1
echo "Paquete construido, validado, instalado, usado por dos usuarios, actualizado y purgado."
