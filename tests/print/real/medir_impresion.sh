#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures printing syllabi of growing size on a private CUPS PDF queue: the time the
# command takes (to the end of the document), the time until the job has landed, the
# largest memory of the printing process, and the pages of the PDF.
#   medir_impresion.sh BUILD [N ...]     (default sizes: 10 100 1000)
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?carpeta de compilación}" && pwd)
shift
tamanos=("$@")
[ ${#tamanos[@]} -gt 0 ] || tamanos=(10 100 1000)
hija="$build/tests/print/imprimir_en_cola"
[ -x "$hija" ] || { echo "falta $hija (ninja imprimir_en_cola)" >&2; exit 2; }

D=$(mktemp -d /tmp/zorval-medir-XXXXXX)
trap 'bash "$aqui/cups_privado.sh" parar "$D"; rm -rf "$D"' EXIT
bash "$aqui/cups_privado.sh" iniciar "$D"
export CUPS_SERVER="$D/cups.sock"
# Only the private queue: no lpoptions default of the machine or the user.
export CUPS_SERVERROOT="$D" HOME="$D"

printf '%8s %12s %12s %12s %8s %10s\n' preguntas orden_ms cola_ms memoria_KiB paginas pdf_KiB
for n in "${tamanos[@]}"; do
  prog="$D/prog$n"
  mkdir -p "$prog"
  python3 "$aqui/temario_grande.py" "$prog/Grande.pre" "$n"
  rm -f "$D/out/job.pdf"
  inicio=$(date +%s%N)
  informe=$("$hija" "$prog" Grande.pre --sin-lineas 2>/dev/null)
  pdf=$(bash "$aqui/cups_privado.sh" esperar "$D" 600)
  fin=$(date +%s%N)
  orden_ms=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["milisegundos"])' "$informe")
  memoria=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["memoriaMaximaKiB"])' "$informe")
  paginas=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  printf '%8s %12s %12s %12s %8s %10s\n' "$n" "$orden_ms" $(((fin - inicio) / 1000000)) "$memoria" "$paginas" \
    $(($(stat -c %s "$pdf") / 1024))
done
