#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS inside folder D, with a PDF queue "Prueba" as its default printer.
# The system's own CUPS is never touched: every client must have CUPS_SERVER=D/cups.sock.
#   cups_privado.sh iniciar D [generica|cups-pdf] [PAPEL]
#       starts cupsd and adds the queue: by default the generic PDF printer of cups-filters
#       writing D/out/job.pdf; with cups-pdf, the desktop's PDF printer (printer-driver-cups-pdf),
#       which writes its PDF into D/out under a name of its own; PAPEL (A4, Letter...) is the
#       queue's default paper instead of its PPD's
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
  tipo=${3:-generica}
  if [ "$tipo" = cups-pdf ]; then
    [ -x /usr/lib/cups/backend/cups-pdf ] || falta /usr/lib/cups/backend/cups-pdf printer-driver-cups-pdf
    [ -f /etc/cups/cups-pdf.conf ] || falta /etc/cups/cups-pdf.conf printer-driver-cups-pdf
    command -v unshare >/dev/null || falta unshare util-linux
  fi
  mkdir -p "$D"/spool "$D"/cache "$D"/state "$D"/logs "$D"/out
  # Filters run as an unprivileged user: they must reach the folder.
  chmod 755 "$D"
  # The server's own default paper (else the machine's /etc/papersize) replaces a PPD's A4 or
  # Letter when the queue is added.
  cat >"$D/cupsd.conf" <<CONF
Listen $D/cups.sock
LogLevel warn
DefaultPaperSize ${4:-Auto}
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
  if [ "$tipo" = cups-pdf ]; then
    # cups-pdf reads its settings from /etc/cups/cups-pdf.conf only: this cupsd and its
    # backends see our own file there, in a mount namespace of their own; nothing else does.
    mkdir -p "$D/cups-pdf/spool" "$D/cups-pdf/anonimo"
    chmod 1777 "$D/out" "$D/cups-pdf/anonimo"
    cat >"$D/cups-pdf.conf" <<CONF
Out $D/out
AnonDirName $D/cups-pdf/anonimo
Spool $D/cups-pdf/spool
Log $D/logs
Grp root
CONF
    unshare --mount --propagation private sh -c \
      'mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf && exec /usr/sbin/cupsd -f -c "$1/cupsd.conf" -s "$1/cups-files.conf"' \
      sh "$D" </dev/null >"$D/logs/cupsd.out" 2>&1 &
  else
    /usr/sbin/cupsd -f -c "$D/cupsd.conf" -s "$D/cups-files.conf" </dev/null >"$D/logs/cupsd.out" 2>&1 &
  fi
  echo $! >"$D/cupsd.pid"
  for _ in $(seq 100); do
    [[ "$(LC_ALL=C lpstat -r 2>/dev/null || true)" == *"scheduler is running"* ]] && break
    kill -0 "$(cat "$D/cupsd.pid")" 2>/dev/null || { cat "$D/logs/cupsd.out" "$D/logs/error_log" >&2 2>/dev/null; exit 1; }
    sleep 0.1
  done
  [[ "$(LC_ALL=C lpstat -r 2>/dev/null || true)" == *"scheduler is running"* ]] || { echo "cups_privado: cupsd no responde" >&2; exit 1; }
  # lpadmin warns that PPD drivers are deprecated; keep that out of the way unless it fails.
  if [ "$tipo" = cups-pdf ]; then
    ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    cola=(-v cups-pdf:/)
  else
    ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
    cola=(-v "file://$D/out/job.pdf")
  fi
  # Another default paper: the PPD's defaults, which is where applications read it.
  if [ -n "${4:-}" ]; then
    grep -q "^\*PageSize $4[/:]" "$ppd" || { echo "cups_privado: $ppd no tiene el papel $4" >&2; exit 2; }
    sed -E "s/^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension): .*/*Default\1: $4/" "$ppd" >"$D/papel.ppd"
    ppd="$D/papel.ppd"
  fi
  cola+=(-P "$ppd")
  { lpadmin -p Prueba "${cola[@]}" -E && lpadmin -d Prueba; } 2>"$D/logs/lpadmin.err" || { cat "$D/logs/lpadmin.err" >&2; exit 1; }
  ;;
esperar)
  segundos=${3:-30}
  for _ in $(seq $((segundos * 10))); do
    pdf=$(ls -t "$D"/out/*.pdf 2>/dev/null | head -1 || true)
    if [ -z "$(lpstat -o 2>/dev/null)" ] && [ -n "$pdf" ] && [ -s "$pdf" ]; then
      echo "$pdf"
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
