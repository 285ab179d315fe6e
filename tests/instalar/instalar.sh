#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Install, start from the menu entry and from the command, upgrade, uninstall — in a
# home folder of its own whose path has a blank in it, as many do.
# Arguments: the source folder and a build folder with the program built.
set -euo pipefail
FUENTE=$1
export ZORVAL_COMPILACION=$2
RAIZ=$(mktemp -d)
PIDS=()
fin() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$RAIZ"
}
trap fin EXIT
export HOME="$RAIZ/casa de prueba"
mkdir -p "$HOME"
unset XDG_DATA_HOME ZORVAL_CARPETA
export QT_QPA_PLATFORM=offscreen
CARPETA=$HOME/ZORVAL
DATOS=$HOME/.local/share
ESCRITORIO=$DATOS/applications/zorval.desktop
fallos=0
mal() { echo "FALLO: $*" >&2; fallos=$((fallos + 1)); }
instalar() { "$FUENTE/instalar" "$@" >"$RAIZ/salida" 2>&1; }

# The Exec line of the menu entry, unescaped and split as a desktop does it.
orden_del_menu() {
  /usr/bin/python3 - "$ESCRITORIO" <<'PY'
import sys
exec_ = next(l[5:].rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.startswith("Exec="))
valor = exec_.replace("\\s", " ").replace("\\\\", "\x00").replace("\x00", "\\")
palabras, actual, comillas, i = [], "", False, 0
while i < len(valor):
    c = valor[i]
    if comillas and c == "\\" and i + 1 < len(valor) and valor[i + 1] in '"`$\\':
        actual += valor[i + 1]; i += 2; continue
    if c == '"':
        comillas = not comillas
    elif c == " " and not comillas:
        if actual: palabras.append(actual)
        actual = ""
    else:
        actual += c
    i += 1
if actual: palabras.append(actual)
print("\0".join(p.replace("%%", "%") for p in palabras), end="")
PY
}

# Starts the program, waits for its lock in the installed folder, and leaves it running.
arrancar() {
  local -a orden
  mapfile -d '' -t orden < <(printf '%s' "$1")
  rm -f "$CARPETA/.zorval.lock"
  (cd / && exec "${orden[@]}") >"$RAIZ/programa.log" 2>&1 &
  local pid=$!
  PIDS+=("$pid")
  for _ in $(seq 100); do
    [ "$(head -n1 "$CARPETA/.zorval.lock" 2>/dev/null)" = "$pid" ] && { ARRANCADO=$pid; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  mal "'$1' no arrancó con su carpeta en $CARPETA"; cat "$RAIZ/programa.log" >&2
  ARRANCADO=$pid
}
parar() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# --- A fresh install.
instalar || { cat "$RAIZ/salida"; mal "la instalación falló"; exit 1; }
for f in zorval zorval-visor zorval-temario libzorval-impresora.so libzorval-sonido.so libzorval-examen.so ZORVAL.HLP Zorval1.wav Zorval2.wav; do
  cmp -s "$ZORVAL_COMPILACION/ZORVAL/$f" "$CARPETA/$f" || mal "$CARPETA/$f no es el del programa"
done
[ "$(readlink "$HOME/.local/bin/zorval")" = "$CARPETA/zorval" ] || mal "la orden zorval no lleva al programa"
# The syllabus tool, from its command, lists the installed folder; man finds its page.
(cd / && "$HOME/.local/bin/zorval-temario" listar) | grep -q '^Cultura general.pre  *10 preguntas' ||
  mal "zorval-temario listar no ve el temario de la carpeta instalada"
# Its exam, from the command too: the PDF module is found beside the installed tool.
(cd / && "$HOME/.local/bin/zorval-temario" examen "$CARPETA/Cultura general.pre" "$RAIZ/examen.pdf") >/dev/null ||
  mal "zorval-temario examen no hace el PDF desde la orden instalada"
if command -v man >/dev/null; then
  [ "$(PATH="$HOME/.local/bin:$PATH" MANPATH='' man -w zorval-temario 2>/dev/null)" = "$DATOS/man/man1/zorval-temario.1" ] ||
    mal "man no encuentra zorval-temario"
fi
for lado in 16 32 48 64 128 256; do
  icono=$DATOS/icons/hicolor/${lado}x$lado/apps/zorval.png
  [ "$(/usr/bin/identify -format '%wx%h' "$icono" 2>/dev/null)" = "${lado}x$lado" ] || mal "falta el icono de $lado"
done
grep -qx 'Categories=Education;' "$ESCRITORIO" || mal "la entrada del menú no está en Educación"
grep -qx 'GenericName=Programa de estudio' "$ESCRITORIO" || mal "la entrada del menú no está en español"
grep -qx 'Icon=zorval' "$ESCRITORIO" || mal "la entrada del menú no usa el icono"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ESCRITORIO" || mal "la entrada del menú no es válida"
fi
# Nothing outside the user's home.
while read -r f; do
  case "$f" in "$HOME"/*) ;; *) [ -n "$f" ] && mal "instalado fuera de la carpeta del usuario: $f" ;; esac
done < <(tail -n +2 "$DATOS/zorval/instalado")

# --- Started from the menu entry and from the command, it works in its installed folder.
arrancar "$(orden_del_menu)"
MENU=$ARRANCADO
# While it runs, an upgrade is refused instead of failing half-way.
if instalar; then mal "se actualizó con el programa abierto"; fi
grep -q "Ciérrelo" "$RAIZ/salida" || mal "no explica por qué no actualiza: $(cat "$RAIZ/salida")"
parar "$MENU"
PATH="$HOME/.local/bin:$PATH" arrancar zorval
parar "$ARRANCADO"

# --- The user's syllabi, any case of the extension; the example one deleted.
rm -f "$CARPETA"/*.pre
head -c 4800 /dev/urandom >"$CARPETA/Historia.pre"
head -c 2400 /dev/urandom >"$CARPETA/GEOGRAFIA.PRE"
sha256sum "$CARPETA/Historia.pre" "$CARPETA/GEOGRAFIA.PRE" >"$RAIZ/temarios.sha"
: >"$CARPETA/ZORVAL.HLP"  # a damaged help file: the upgrade puts it right

# --- Upgrade.
instalar || { cat "$RAIZ/salida"; mal "la actualización falló"; }
grep -q "actualizado" "$RAIZ/salida" || mal "no dice que actualiza: $(cat "$RAIZ/salida")"
cmp -s "$ZORVAL_COMPILACION/ZORVAL/ZORVAL.HLP" "$CARPETA/ZORVAL.HLP" || mal "la actualización no repuso la ayuda"
sha256sum --quiet -c "$RAIZ/temarios.sha" || mal "la actualización cambió un temario"
[ "$(find "$CARPETA" -maxdepth 1 -iname '*.pre' | wc -l)" = 2 ] || mal "la actualización añadió o quitó temarios"

# --- Uninstall: only the syllabi stay, and the message says where.
"$FUENTE/instalar" --desinstalar >"$RAIZ/salida" 2>&1 || mal "la desinstalación falló"
grep -qF "$CARPETA" "$RAIZ/salida" || mal "no dice dónde quedan los temarios: $(cat "$RAIZ/salida")"
grep -q "Historia.pre" "$RAIZ/salida" || mal "no nombra los temarios que quedan"
sha256sum --quiet -c "$RAIZ/temarios.sha" || mal "la desinstalación cambió un temario"
quedan=$(cd "$HOME" && find . -not -type d | sort | tr '\n' ' ')
[ "$quedan" = "./ZORVAL/GEOGRAFIA.PRE ./ZORVAL/Historia.pre " ] || mal "quedan archivos: $quedan"

# --- With no syllabus left, the uninstall takes the folder too.
rm -f "$CARPETA"/*.pre "$CARPETA"/*.PRE
instalar && rm -f "$CARPETA"/*.pre && "$FUENTE/instalar" --desinstalar >"$RAIZ/salida" 2>&1 || mal "segunda vuelta fallida"
[ ! -e "$CARPETA" ] || mal "la carpeta vacía del programa quedó"

# --- A home folder with a backslash and a per cent sign in its path, and a program folder
# given relative to where the command is typed.
export HOME="$RAIZ/casa\\de 100%"
CARPETA="$HOME/trabajo/mis temarios"
DATOS=$HOME/.local/share
ESCRITORIO=$DATOS/applications/zorval.desktop
mkdir -p "$HOME/trabajo"
(cd "$HOME/trabajo" && ZORVAL_CARPETA="mis temarios" "$FUENTE/instalar") >"$RAIZ/salida" 2>&1 ||
  { cat "$RAIZ/salida"; mal "la instalación con \\ y % en la ruta falló"; }
[ -x "$CARPETA/zorval" ] || mal "la carpeta relativa no se tomó desde donde se dio la orden"
[ ! -e "$FUENTE/mis temarios" ] && [ ! -e "$FUENTE/trabajo" ] || mal "la carpeta del programa quedó entre las fuentes"
[ ! -e "$RAIZ/casa" ] || mal "la barra invertida partió la ruta: $(find "$RAIZ/casa" | head -3)"
[ "$(readlink "$HOME/.local/bin/zorval")" = "$CARPETA/zorval" ] || mal "la orden zorval no lleva al programa"
arrancar "$(orden_del_menu)"
parar "$ARRANCADO"
"$FUENTE/instalar" --desinstalar >"$RAIZ/salida" 2>&1 || mal "la desinstalación con \\ y % en la ruta falló"
quedan=$(cd "$HOME" && find . -not -type d -not -iname '*.pre' | sort | tr '\n' ' ')
[ -z "$quedan" ] || mal "quedan archivos: $quedan"

# --- A program folder whose path holds a line break: refused, nothing made; and a record with
# a line outside the install's folders (as such a path once left) makes the uninstall touch
# nothing there.
AJENA="$RAIZ/ajena"
mkdir -p "$AJENA"
echo dato >"$AJENA/dato"
PARTIDA="$RAIZ/uno"$'\n'"$AJENA/dato"
ZORVAL_CARPETA=$PARTIDA instalar && mal "se instaló en una ruta con salto de línea"
grep -q "salto de línea" "$RAIZ/salida" || mal "no se dice por qué: $(cat "$RAIZ/salida")"
[ ! -e "$PARTIDA" ] && [ ! -e "$RAIZ/uno" ] || mal "se creó la carpeta con salto de línea"
[ ! -e "$DATOS/zorval/instalado" ] || mal "quedó un registro de instalación"
mkdir -p "$DATOS/zorval"
printf '%s\n' "$RAIZ/uno" "$AJENA/dato" >"$DATOS/zorval/instalado"
"$FUENTE/instalar" --desinstalar >"$RAIZ/salida" 2>&1 || mal "la desinstalación de un registro partido falló: $(cat "$RAIZ/salida")"
[ "$(cat "$AJENA/dato" 2>/dev/null)" = dato ] || mal "la desinstalación borró un archivo ajeno"

[ "$fallos" = 0 ] && echo "instalar: todo bien"
exit "$fallos"
