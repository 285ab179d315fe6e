// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SistemaVentanas.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Connects to a Unix socket; abstract names start with '@'.
bool Conecta(const QByteArray& ruta) {
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  // Checked before the copy, and strict, so that a zero byte always remains after the name.
  if (ruta.size() >= static_cast<qsizetype>(sizeof dir.sun_path)) return false;
  std::memcpy(dir.sun_path, ruta.constData(), static_cast<size_t>(ruta.size()));
  if (ruta.startsWith('@')) dir.sun_path[0] = '\0';
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  // The exact length matters for abstract names: every byte counted belongs to the name, so
  // passing the whole structure would look for another socket.
  const auto largo = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(ruta.size()));
  const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&dir), largo) == 0;
  ::close(s);
  return ok;
}
}  // namespace

QByteArray PlataformaQtElegida(const EntornoGrafico& e, const std::function<bool(const QByteArray&)>& alcanzable) {
  if (!e.plataformaQt.isEmpty()) return {};
  const bool wayland = !e.pantallaWayland.isEmpty() || e.tipoSesion == "wayland";
  // The probe comes last, so a socket is tried only in a Wayland session that has a DISPLAY.
  if (!wayland || e.pantallaX.isEmpty() || !alcanzable(e.pantallaX)) return {};
  // Should XWayland fail to start after all, Qt tries Wayland next.
  return QByteArrayLiteral("xcb;wayland");
}

bool PantallaXAlcanzable(const QByteArray& pantalla) {
  static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
  const auto m = local.match(QString::fromLatin1(pantalla));
  if (!m.hasMatch()) return true;
  const QByteArray socket = "/tmp/.X11-unix/X" + m.captured(2).toLatin1();
  // "unix:1.0" captures 1 and gives /tmp/.X11-unix/X1, tried first as a file and then as an
  // abstract name. The connection is closed again at once; only its success counts.
  return Conecta(socket) || Conecta('@' + socket);
}

void ElegirSistemaVentanas() {
  const EntornoGrafico e{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"),
                         qgetenv("DISPLAY")};
  const QByteArray elegida = PlataformaQtElegida(e, PantallaXAlcanzable);
  // An empty answer leaves the variable untouched, rather than setting it to an empty value.
  if (!elegida.isEmpty()) qputenv("QT_QPA_PLATFORM", elegida);
}
