// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanalAyuda.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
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
  QFile f(RutaNombre(ruta));
  const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  char b[64];
  const ssize_t n = ::read(fd, b, sizeof b);
  ::close(fd);
  const QByteArray nombre = n > 0 ? QByteArray(b, n) : QByteArray();
  static const QByteArray prefijo = "zorval-visor-";
  if (!nombre.startsWith(prefijo) || nombre.size() != prefijo.size() + 32) return {};
  return nombre;
}

QByteArray CanalAyuda::NuevaDireccion(const QString& ruta) {
  // A part no one else can know: the name is read only from this user's private folder.
  QByteArray azar(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(azar.data()), 4);
  const QByteArray nombre = "zorval-visor-" + azar.toHex();
  const QByteArray destino = QFile::encodeName(RutaNombre(ruta));
  QByteArray temporal = destino + ".XXXXXX";
  const int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
  if (fd < 0) return {};
  const bool escrito = ::write(fd, nombre.constData(), static_cast<size_t>(nombre.size())) == nombre.size();
  ::close(fd);
  if (!escrito || ::rename(temporal.constData(), destino.constData()) != 0) {
    ::unlink(temporal.constData());
    return {};
  }
  return nombre;
}

int CanalAyuda::Escuchar(const QString& ruta, bool* tomado) {
  if (tomado) *tomado = false;
  if (ruta.isEmpty()) return -1;
  for (int intento = 0; intento < 4; ++intento) {
    const QByteArray nombre = NuevaDireccion(ruta);
    if (nombre.isEmpty()) return -1;
    sockaddr_un dir{};
    const socklen_t largo = Abstracta(nombre, dir);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&dir), largo) == 0 && ::listen(fd, kCola) == 0) return fd;
    const int e = errno;
    ::close(fd);
    if (e != EADDRINUSE) return -1;
  }
  if (tomado) *tomado = true;
  return -1;
}

bool CanalAyuda::VisorVivo(const QString& ruta) {
  // A missing lock file means no viewer. The system drops the lock when its holder dies, so files
  // left behind do not pass for a live viewer. O_NONBLOCK keeps the open from waiting on a pipe.
  const int fd = ::open(QFile::encodeName(RutaVida(ruta)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock of our own is refused only while the viewer holds its one.
  const bool vivo = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return vivo;
}

// Asks the kernel who is at the other end, so the answer does not depend on anything the peer
// sends.
bool CanalAyuda::MismoUsuario(qintptr descriptor) {
  ucred quien{};
  socklen_t largo = sizeof quien;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &quien, &largo) != 0) return false;
  return quien.uid == ::getuid();
}

// Compact JSON escapes line breaks inside strings, so the only newline is the one that ends the
// request.
QByteArray CanalAyuda::Linea(const QJsonObject& peticion) {
  return QJsonDocument(peticion).toJson(QJsonDocument::Compact) + '\n';
}

bool CanalAyuda::Entregar(const QString& ruta, const QJsonObject& peticion, bool* ajeno) {
  if (ajeno) *ajeno = false;
  if (ruta.isEmpty()) return false;
  const QByteArray nombre = Direccion(ruta);
  if (nombre.isEmpty()) return false;
  sockaddr_un dir{};
  const socklen_t largo = Abstracta(nombre, dir);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A local connect never waits: it is queued, or refused at once (EAGAIN when the queue is full).
  bool hecho = ::connect(fd, reinterpret_cast<const sockaddr*>(&dir), largo) == 0;
  // Anyone may take a name of this namespace once its viewer is gone: one held by someone else
  // gets nothing, and that channel is dead.
  if (hecho && !MismoUsuario(fd)) {
    hecho = false;
    if (ajeno) *ajeno = true;
  }
  if (hecho) {
    const QByteArray linea = Linea(peticion);
    const ssize_t n = ::send(fd, linea.constData(), static_cast<size_t>(linea.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    hecho = n == linea.size();
  }
  ::close(fd);
  return hecho;
}

// Operation "tema" on file "a" with contexto 5 gives "--tema", "a", "5".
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
  // ok stays false without a third argument or with one that is no number, so "--tema a x" gives
  // {}.
  bool ok = false;
  const int contexto = a.size() == 3 ? a.at(2).toInt(&ok) : 0;
  if (operacion == QLatin1String("tema") && ok) {
    p.insert(QStringLiteral("contexto"), contexto);
    return p;
  }
  return {};
}
