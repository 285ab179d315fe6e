/*
 * Finds the help viewer's local socket, tells whether a viewer is alive and hands it a request.
 * The socket's path comes from the user's private folder and a key of the program folder, so that
 * both processes arrive at the same name. Life is judged by a lock on a file beside the socket,
 * not by the socket itself. A request travels as a line of JSON, or as a command line that
 * converts back.
 */
#include "platform/CanalAyuda.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>

#include "platform/CarpetaPrivada.h"

QString CanalAyuda::Ruta(const QString& carpetaPrograma) {
  const QString carpeta = CarpetaPrivada();
  if (carpeta.isEmpty()) return {};
  const QString ruta = carpeta + QStringLiteral("/zorval-visor-") + QString::fromLatin1(ClaveDeCarpeta(carpetaPrograma));
  // A socket's address has room for so much only.
  if (QFile::encodeName(ruta).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) return {};
  return ruta;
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

bool CanalAyuda::Entregar(const QString& ruta, const QJsonObject& peticion) {
  const QByteArray nombre = QFile::encodeName(ruta);
  sockaddr_un dir{};
  // The name must be shorter than sun_path, which leaves room for the closing zero that the zeroed
  // structure supplies.
  if (nombre.isEmpty() || nombre.size() >= static_cast<qsizetype>(sizeof dir.sun_path)) return false;
  dir.sun_family = AF_UNIX;
  std::memcpy(dir.sun_path, nombre.constData(), static_cast<size_t>(nombre.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A local connect never waits: it is queued, or refused at once (EAGAIN when the queue is full).
  bool hecho = ::connect(fd, reinterpret_cast<const sockaddr*>(&dir), sizeof dir) == 0;
  // A socket of that name held by someone else gets nothing.
  hecho = hecho && MismoUsuario(fd);
  if (hecho) {
    const QByteArray linea = Linea(peticion);
    const ssize_t n = ::send(fd, linea.constData(), static_cast<size_t>(linea.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A line sent only in part counts as not delivered.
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
