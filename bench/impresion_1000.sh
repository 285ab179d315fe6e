#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The printout of a syllabus of N questions (1,000 by default) beside its floor, in one run:
# ZORVAL's print command from the real main window (the window is blocked until the document
# has ended) and a bare Qt program drawing only the rows with text on the same pages
# (impresion_suelo), on a private CUPS PDF queue, in interleaved rounds; medians in ms.
#   bench/impresion_1000.sh [BUILD] [N] [ROUNDS] [--antes OTHER_BUILD]
# BUILD needs the targets imprimir_en_cola (tests), zorval_impresora and impresion_suelo;
# --antes adds the same command of another, already built, build to every round: its
# imprimir_en_cola with its own printing module (ZORVAL/ in that build, where it has one).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
antes=
args=()
while [ $# -gt 0 ]; do
  case "$1" in
  --antes) antes=$(cd "$2" && pwd); shift 2 ;;
  *) args+=("$1"); shift ;;
  esac
done
build=$(cd "${args[0]:-$raiz/build}" && pwd)
n=${args[1]:-1000}
rondas=${args[2]:-5}
cmake --build "$build" --target imprimir_en_cola zorval_impresora impresion_suelo >/dev/null
suelo="$build/bench/impresion_suelo"
cups="$raiz/tests/print/real/cups_privado.sh"

D=$(mktemp -d /tmp/zorval-bench-impresion-XXXXXX)
trap 'bash "$cups" parar "$D"; rm -rf "$D"' EXIT
bash "$cups" iniciar "$D"
export CUPS_SERVER="$D/cups.sock" CUPS_SERVERROOT="$D" HOME="$D"
mkdir -p "$D/prog"
python3 "$raiz/tests/print/real/temario_grande.py" "$D/prog/Grande.pre" "$n"

# Each run waits for the queue to empty, so no job of the last run is still being filtered.
vaciar() {
  bash "$cups" esperar "$D" 600 >/dev/null
  rm -f "$D"/out/*.pdf
}
# One printout by a build's imprimir_en_cola, with that build's printing module: its
# milliseconds. A run that printed nothing stops the bench with what it said, instead of
# waiting for a PDF that never comes.
imprimir() {
  local salida
  salida=$("$1/tests/print/imprimir_en_cola" "$D/prog" Grande.pre --sin-lineas --modulo "$1/ZORVAL" 2>&1) || true
  python3 - "$1" "$salida" <<'FIN'
import json, sys
build, salida = sys.argv[1], sys.argv[2]
try:
    informe = json.loads(salida.strip().splitlines()[-1])
except (ValueError, IndexError):
    informe = None
# A stop box (style 16) is the print error; the first box is the confirmation.
if not informe or not informe.get("numLineas", 1) or any(m.get("estilo") == 16 for m in informe.get("mensajes", [])):
    dicho = " / ".join(m["texto"] for m in informe["mensajes"]) if informe else salida.strip()[-600:]
    print(f"{build}: the printout printed nothing: {dicho}", file=sys.stderr)
    sys.exit(1)
print(informe["milisegundos"])
FIN
}
if [ -n "$antes" ] && [ ! -x "$antes/tests/print/imprimir_en_cola" ]; then
  echo "$antes has no tests/print/imprimir_en_cola: build it there first" >&2
  exit 1
fi
nuestro=() suelos=() previos=()
for r in $(seq "$rondas"); do
  suelos+=("$("$suelo" "$D/prog/Grande.pre" 2>/dev/null)")
  vaciar
  ms=$(imprimir "$build")
  nuestro+=("$ms")
  vaciar
  if [ -n "$antes" ]; then
    ms=$(imprimir "$antes")
    previos+=("$ms")
    vaciar
  fi
done
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
s=$(mediana "${suelos[@]}")
z=$(mediana "${nuestro[@]}")
echo "printout of $n questions, $rondas rounds, medians:"
printf '  %-28s %8s ms\n' "floor (rows with text only)" "$s"
printf '  %-28s %8s ms   %.2fx the floor\n' "ZORVAL" "$z" "$(python3 -c "print($z / $s)")"
if [ -n "$antes" ]; then
  a=$(mediana "${previos[@]}")
  printf '  %-28s %8s ms   %.2fx the floor\n' "ZORVAL, other build" "$a" "$(python3 -c "print($a / $s)")"
fi
