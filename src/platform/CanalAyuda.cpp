// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanalAyuda.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/CarpetaPrivada.h"

namespace {
// Connections the viewer has not taken yet; beyond them a request is refused at once (and
// asked again later), never waited for.
constexpr int kCola = 32;

socklen_t Abstracta(const QByteArray& nombre, sockaddr_un& dir) {
  dir = {};
  dir.sun_family = AF_UNIX;
  std::memcpy(dir.sun_path + 1, nombre.constData(), static_cast<size_t>(nombre.size()));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(nombre.size()));
}
}  // namespace

QString CanalAyuda::Ruta(const QString& carpetaPrograma) {
  const QString carpeta = CarpetaPrivada();
  if (carpeta.isEmpty()) return {};
  return carpeta + QStringLiteral("/zorval-visor-") + QString::fromLatin1(ClaveDeCarpeta(carpetaPrograma));
}

QByteArray CanalAyuda::Direccion(const QString& ruta) {
  // One name per private folder and program folder: another user's viewers never meet this one's.
  return "zorval-visor-" + QCryptographicHash::hash(QFile::encodeName(ruta), QCryptographicHash::Sha1).toHex().left(24);
}

int CanalAyuda::Escuchar(const QString& ruta) {
  if (ruta.isEmpty()) return -1;
  sockaddr_un dir{};
  const socklen_t largo = Abstracta(Direccion(ruta), dir);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&dir), largo) != 0 || ::listen(fd, kCola) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool CanalAyuda::VisorVivo(const QString& ruta) {
  const int fd = ::open(QFile::encodeName(RutaVida(ruta)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock of our own is refused only while the viewer holds its one.
  const bool vivo = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return vivo;
}

bool CanalAyuda::MismoUsuario(qintptr descriptor) {
  ucred quien{};
  socklen_t largo = sizeof quien;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &quien, &largo) != 0) return false;
  return quien.uid == ::getuid();
}

QByteArray CanalAyuda::Linea(const QJsonObject& peticion) {
  return QJsonDocument(peticion).toJson(QJsonDocument::Compact) + '\n';
}

bool CanalAyuda::Entregar(const QString& ruta, const QJsonObject& peticion) {
  if (ruta.isEmpty()) return false;
  sockaddr_un dir{};
  const socklen_t largo = Abstracta(Direccion(ruta), dir);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A local connect never waits: it is queued, or refused at once (EAGAIN when the queue is full).
  bool hecho = ::connect(fd, reinterpret_cast<const sockaddr*>(&dir), largo) == 0;
  // Anyone may take a name of this namespace: one held by someone else gets nothing.
  hecho = hecho && MismoUsuario(fd);
  if (hecho) {
    const QByteArray linea = Linea(peticion);
    const ssize_t n = ::send(fd, linea.constData(), static_cast<size_t>(linea.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    hecho = n == linea.size();
  }
  ::close(fd);
  return hecho;
}

QStringList CanalAyuda::Argumentos(const QJsonObject& p) {
  const QString operacion = p.value(QStringLiteral("operacion")).toString();
  QStringList a{QStringLiteral("--") + operacion, p.value(QStringLiteral("archivo")).toString()};
  if (operacion == QLatin1String("busqueda")) a << p.value(QStringLiteral("palabra")).toString();
  if (operacion == QLatin1String("tema")) a << QString::number(p.value(QStringLiteral("contexto")).toInt());
  return a;
}

QJsonObject CanalAyuda::DeArgumentos(const QStringList& a) {
  if (a.size() < 2) return {};
  const QString operacion = a.at(0).mid(2);
  QJsonObject p{{QStringLiteral("operacion"), operacion}, {QStringLiteral("archivo"), a.at(1)}};
  if (operacion == QLatin1String("contenido") && a.size() == 2) return p;
  if (operacion == QLatin1String("busqueda") && a.size() == 3) {
    p.insert(QStringLiteral("palabra"), a.at(2));
    return p;
  }
  bool ok = false;
  const int contexto = a.size() == 3 ? a.at(2).toInt(&ok) : 0;
  if (operacion == QLatin1String("tema") && ok) {
    p.insert(QStringLiteral("contexto"), contexto);
    return p;
  }
  return {};
}
