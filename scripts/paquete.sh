#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package zorval_<version>_<arch>.deb from the project's tracked files, in a
# clean copy, so that nothing of a build folder or of files git does not know gets in.
#   scripts/paquete.sh [OUTPUT_FOLDER]   (default: build-deb/ in the project)
set -euo pipefail
FUENTE=$(cd "$(dirname "$0")/.." && pwd)
SALIDA=${1:-$FUENTE/build-deb}
cd "$FUENTE"
# shellcheck source=scripts/paquetes.sh
. scripts/paquetes.sh
# shellcheck disable=SC2086
instalar_paquetes $PAQUETES_PROGRAMA debhelper dpkg-dev

COPIA=$(mktemp -d /tmp/zorval-paquete.XXXXXX)
trap 'rm -rf "$COPIA"' EXIT
mkdir "$COPIA/zorval"
if git -C "$FUENTE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The tracked files as they are in the working tree, uncommitted changes included.
  git -C "$FUENTE" ls-files -z --cached | (cd "$FUENTE" && xargs -0 -r sh -c \
    'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$FUENTE" --null -T - -cf - | tar -C "$COPIA/zorval" -xf -
else
  tar -C "$FUENTE" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$COPIA/zorval" -xf -
fi

(cd "$COPIA/zorval" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b >"$COPIA/registro" 2>&1) || { tail -60 "$COPIA/registro" >&2; exit 1; }
mkdir -p "$SALIDA"
cp "$COPIA"/*.deb "$COPIA"/*.buildinfo "$COPIA"/*.changes "$SALIDA"/
cp "$COPIA/registro" "$SALIDA/dpkg-buildpackage.log"
ls "$SALIDA"/zorval_*.deb
