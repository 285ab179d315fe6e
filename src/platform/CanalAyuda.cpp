#include "platform/CanalAyuda.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// A folder of this user's that nobody else can enter; "" if it is not one.
QString Privada(const QString& carpeta) {
  if (carpeta.isEmpty()) return {};
  struct stat st {};
  if (::lstat(QFile::encodeName(carpeta).constData(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return carpeta;
}

QString CarpetaPrivada() {
  // The session's runtime folder is made for this; else one of our own under the temporary folder.
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const QString runtime = Privada(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty()) return runtime;
  }
  const QString propia = QDir::tempPath() + QStringLiteral("/zorval-%1").arg(::getuid());
  ::mkdir(QFile::encodeName(propia).constData(), 0700);
  return Privada(propia);
}
}  // namespace

QString CanalAyuda::Ruta(const QString& carpetaPrograma) {
  const QString carpeta = CarpetaPrivada();
  if (carpeta.isEmpty()) return {};
  QFileInfo fi(carpetaPrograma);
  const QString programa = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
  const QByteArray clave = QCryptographicHash::hash(programa.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  const QString ruta = carpeta + QStringLiteral("/zorval-visor-") + QString::fromLatin1(clave);
  // A socket's address has room for so much only.
  if (QFile::encodeName(ruta).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) return {};
  return ruta;
}

bool CanalAyuda::MismoUsuario(qintptr descriptor) {
  ucred quien{};
  socklen_t largo = sizeof quien;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &quien, &largo) != 0) return false;
  return quien.uid == ::getuid();
}

bool CanalAyuda::Enviar(const QString& ruta, const QJsonObject& peticion, int milisegundos) {
  if (ruta.isEmpty()) return false;
  QElapsedTimer reloj;
  reloj.start();
  const auto queda = [&] { return qMax(0, milisegundos - static_cast<int>(reloj.elapsed())); };
  QLocalSocket canal;
  canal.connectToServer(ruta);
  if (!canal.waitForConnected(queda())) return false;
  // A socket of that name held by someone else gets nothing.
  if (!MismoUsuario(canal.socketDescriptor())) return false;
  canal.write(QJsonDocument(peticion).toJson(QJsonDocument::Compact) + '\n');
  if (!canal.waitForBytesWritten(queda())) return false;
  QByteArray respuesta;
  while (!respuesta.contains('\n')) {
    if (!canal.waitForReadyRead(queda())) return false;
    respuesta += canal.readAll();
  }
  return respuesta.startsWith("hecho\n");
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
