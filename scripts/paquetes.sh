# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages, shared by ./run and ./test.
# What building and running the program needs.
PAQUETES_PROGRAMA="cmake ninja-build g++ pkg-config python3 qt6-base-dev qt6-multimedia-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-translations-l10n qt6-l10n-tools libgl1-mesa-dev
  libqt6sql6-sqlite fonts-liberation gstreamer1.0-plugins-base libxcb1-dev"
# What the tests add: a display and window manager, a printer queue, sound, drives, a screen reader's view.
PAQUETES_PRUEBAS="googletest libgtest-dev xvfb openbox xdotool x11-utils imagemagick
  cups cups-client cups-bsd cups-filters poppler-utils pulseaudio pulseaudio-utils sox
  at-spi2-core python3-pyatspi dbus dbus-x11 util-linux desktop-file-utils strace
  clang clang-format libclang-rt-14-dev x11-xkb-utils orca"
# The manual pages, read as man shows them (man-db, groff; col is in bsdextrautils).
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS man-db groff-base bsdextrautils"
# The desktop's PDF printer, for the printout's real queue.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS printer-driver-cups-pdf"
# The start-up measurement (scripts/medir.sh) watches the first drawing through the damage extension.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS libxcb-damage0-dev"
# A Wayland desktop: weston (headless) with XWayland, and Qt's Wayland plugin, which only the tests need.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS weston xwayland qt6-wayland"
# The Debian package: built, checked by lintian and appstreamcli, installed and purged.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS debhelper dpkg-dev lintian appstream"
# FAT drives through FUSE (where the kernel has no FAT driver) and image files for memories.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS dosfstools fusefat e2fsprogs"
# A btrfs image, where a file's device is its subvolume's and not the one the table of locks names.
PAQUETES_PRUEBAS="$PAQUETES_PRUEBAS btrfs-progs"

# Installs what is missing (root), or prints the one line to run.
instalar_paquetes() {
  local faltan=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
  done
  [ ${#faltan[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Instalando: ${faltan[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq && apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${faltan[@]}" >/dev/null
  else
    echo "Faltan paquetes. Ejecute como root:"
    echo "  apt-get install -y ${faltan[*]}"
    return 1
  fi
}
