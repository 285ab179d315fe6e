#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages never break a word or an option name across lines, at any terminal width.
set -euo pipefail
estado=0
for pagina in "$@"; do
  for ancho in 40 47 54 61 68 75 80; do
    # A line that ends in a letter and the hyphen groff adds where it cuts a word (U+2010; a
    # hyphen written in the page comes out as "-").
    if cortes=$(LC_ALL=C.UTF-8 MANWIDTH=$ancho man -l "$pagina" 2>/dev/null | col -b | grep -E '[[:alpha:]]‐$'); then
      echo "FALLO: $pagina a $ancho columnas corta: $cortes"
      estado=1
    fi
  done
done
exit $estado
