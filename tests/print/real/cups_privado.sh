#!/usr/bin/env bash
# A private CUPS inside folder D, with a PDF queue "Prueba" as its default printer.
# The system's own CUPS is never touched: every client must have CUPS_SERVER=D/cups.sock.
#   cups_privado.sh iniciar D   starts cupsd and adds the queue
#   cups_privado.sh esperar D [S]  waits (S seconds, 30 by default) until the queue is empty
#                                  and the PDF is there; prints its path
#   cups_privado.sh parar D     stops cupsd
set -euo pipefail
orden=${1:?orden}
D=${2:?carpeta}
export CUPS_SERVER="$D/cups.sock"

falta() {
  echo "cups_privado: falta $1 (paquete $2)" >&2
  exit 2
}

case "$orden" in
iniciar)
  [ -x /usr/sbin/cupsd ] || falta /usr/sbin/cupsd cups-daemon
  command -v lpadmin >/dev/null || falta lpadmin cups-client
  command -v lpstat >/dev/null || falta lpstat cups-client
  [ -f /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd ] ||
    falta /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd cups-filters
  command -v pdftotext >/dev/null || falta pdftotext poppler-utils
  mkdir -p "$D"/spool "$D"/cache "$D"/state "$D"/logs "$D"/out
  # Filters run as an unprivileged user: they must reach the folder.
  chmod 755 "$D"
  cat >"$D/cupsd.conf" <<CONF
Listen $D/cups.sock
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$D/cups-files.conf" <<CONF
ServerRoot $D
RequestRoot $D/spool
CacheDir $D/cache
StateDir $D/state
TempDir $D/spool
ErrorLog $D/logs/error_log
AccessLog $D/logs/access_log
PageLog $D/logs/page_log
FileDevice Yes
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
  /usr/sbin/cupsd -f -c "$D/cupsd.conf" -s "$D/cups-files.conf" </dev/null >"$D/logs/cupsd.out" 2>&1 &
  echo $! >"$D/cupsd.pid"
  for _ in $(seq 100); do
    lpstat -r >/dev/null 2>&1 && break
    kill -0 "$(cat "$D/cupsd.pid")" 2>/dev/null || { cat "$D/logs/cupsd.out" "$D/logs/error_log" >&2 2>/dev/null; exit 1; }
    sleep 0.1
  done
  lpstat -r >/dev/null 2>&1 || { echo "cups_privado: cupsd no responde" >&2; exit 1; }
  # lpadmin warns that PPD drivers are deprecated; keep that out of the way unless it fails.
  { lpadmin -p Prueba -v "file://$D/out/job.pdf" -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd -E &&
    lpadmin -d Prueba; } 2>"$D/logs/lpadmin.err" || { cat "$D/logs/lpadmin.err" >&2; exit 1; }
  ;;
esperar)
  segundos=${3:-30}
  for _ in $(seq $((segundos * 10))); do
    if [ -z "$(lpstat -o 2>/dev/null)" ] && [ -s "$D/out/job.pdf" ]; then
      echo "$D/out/job.pdf"
      exit 0
    fi
    sleep 0.1
  done
  echo "cups_privado: el trabajo no llegó en $segundos s" >&2
  lpstat -o >&2 || true
  tail -20 "$D/logs/error_log" >&2 2>/dev/null || true
  exit 1
  ;;
parar)
  if [ -f "$D/cupsd.pid" ]; then
    pid=$(cat "$D/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$D/cupsd.pid"
  fi
  ;;
*)
  echo "cups_privado: orden desconocida $orden" >&2
  exit 2
  ;;
esac
