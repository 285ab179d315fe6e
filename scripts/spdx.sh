#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line at the head of every source file of the project that lacks
# it, in that file's own comment form, after a shebang (or the DOCTYPE of a page, or a man
# page's preprocessor line) where there is one. Running it again changes nothing.
#
#   scripts/spdx.sh          # the files git knows, from the project's folder
#   scripts/spdx.sh -n       # only lists the files it would change
set -euo pipefail
cd "$(dirname "$0")/.."
ID='SPDX-License-Identifier: GPL-3.0-or-later'
solo_listar=false
[ "${1:-}" = "-n" ] && solo_listar=true

# The comment line for a file, or nothing for a file that is not source.
linea_para() {
  local f=$1 nombre=${1##*/}
  case "$nombre" in
    *.cpp | *.h | *.c | *.h.in) echo "// $ID" ;;
    *.css) echo "/* $ID */" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt) echo "# $ID" ;;
    *.1) echo ".\\\" $ID" ;;
    *.html | *.html.in) echo "<!-- $ID -->" ;;
    *.*) ;;
    *)  # a script without an extension: by its shebang (the fuzz corpus has none)
      case $(head -c 64 "$f" | head -n 1) in
        '#!'*sh* | '#!'*python* | '#!'*make*) echo "# $ID" ;;
      esac ;;
  esac
}

# How many lines stay above the SPDX line: a shebang, a DOCTYPE, a man page's "'\" t".
lineas_delante() {
  local primera
  primera=$(head -n 1 "$1")
  case "$primera" in
    '#!'* | '<!DOCTYPE'* | "'\\\""*) echo 1 ;;
    *) echo 0 ;;
  esac
}

cambiados=0
while IFS= read -r -d '' f; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  linea=$(linea_para "$f")
  [ -n "$linea" ] || continue
  # Already licensed: the line near the head, in whatever form.
  head -n 5 "$f" | grep -q 'SPDX-License-Identifier:' && continue
  cambiados=$((cambiados + 1))
  if $solo_listar; then
    echo "$f"
    continue
  fi
  n=$(lineas_delante "$f")
  tmp=$(mktemp "$f.XXXXXX")
  { head -n "$n" "$f"; printf '%s\n' "$linea"; tail -n +"$((n + 1))" "$f"; } >"$tmp"
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(git ls-files -z -- . ':!:fuzz/corpus/**')
echo "spdx: $cambiados archivos $($solo_listar && echo por cambiar || echo cambiados)" >&2
