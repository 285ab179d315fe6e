/*
 * Settles which folder the program works in. Without ZORVAL_EJEMPLOS_SISTEMA it is the
 * executable's own and nothing is prepared. With it, CarpetaDeTrabajo takes the user's folder from
 * Ruta and has Preparar create it, drop stale links and link in the installed files. Preparar
 * reports failure as text for the user and success as an empty string; on failure CarpetaDeTrabajo
 * shows the text and ends the process.
 */
#include "platform/CarpetaUsuario.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "formato/Errores.h"
#include "platform/Dialogos.h"

namespace {

QByteArray Bytes(const QString& ruta) { return QFile::encodeName(ruta); }

QString PorQue(int errnum) { return DescripcionError(NumeroDesdeErrno(errnum)); }

QString Casa() {
  const QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home;
  // A session started without HOME (some service managers): the account's own.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return QFile::decodeName(pw->pw_dir);
  return {};
}

}  // namespace

bool CarpetaUsuario::DelSistema() {
#ifdef ZORVAL_EJEMPLOS_SISTEMA
  return true;
#else
  return false;
#endif
}

QString CarpetaUsuario::Ruta() {
  const QString pedida = qEnvironmentVariable("ZORVAL_CARPETA");
  // A relative value counts from the current directory at the time of the call.
  if (!pedida.isEmpty()) return QDir::cleanPath(QFileInfo(pedida).absoluteFilePath());
  const QString casa = Casa();
  if (casa.isEmpty()) return {};
  return QDir::cleanPath(casa + QStringLiteral("/ZORVAL"));
}

QString CarpetaUsuario::CarpetaDelPrograma(const QString& carpetaEjecutable) {
  return DelSistema() ? Ruta() : carpetaEjecutable;
}

QString CarpetaUsuario::Preparar(const QString& instalada, const QString& carpeta, const QString& ejemplos) {
  if (carpeta.isEmpty()) return QStringLiteral("no se sabe cuál es la carpeta personal del usuario");
  const QByteArray destino = Bytes(carpeta);
  bool nueva = false;
  // The result is not needed: if the parents could not be made, the mkdir below fails and gives
  // the reason.
  QDir().mkpath(QFileInfo(carpeta).absolutePath());
  // Made by the program: another user of the machine cannot look into it.
  if (::mkdir(destino.constData(), 0700) == 0)
    nueva = true;
  else if (errno != EEXIST)
    return PorQue(errno);
  // The folder may have existed already, so its kind is checked. stat follows links, so a link to
  // a folder is accepted.
  struct stat st {};
  if (::stat(destino.constData(), &st) != 0) return PorQue(errno);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("ya existe y no es una carpeta");

  const QString origen = QDir(instalada).canonicalPath();
  if (origen.isEmpty()) return QStringLiteral("no se encuentra la carpeta instalada %1").arg(instalada);
  // When both are the same folder there is nothing to link: each entry is already in place.
  if (origen == QDir(carpeta).canonicalPath()) return {};

  // Links to installed files that an upgrade took away.
  const QDir dir(carpeta);
  // QDir::System makes the listing include broken links. The slash after origen keeps a link into
  // "/a/bc" from matching an origen of "/a/b".
  for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    if (fi.isSymLink() && fi.symLinkTarget().startsWith(origen + QLatin1Char('/')) && !fi.exists())
      ::unlink(Bytes(fi.filePath()).constData());
  }
  // Runs after the removal because lstat finds broken links too, and a stale one would keep its
  // name from being linked again.
  for (const QString& nombre : QDir(origen).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QByteArray enlace = Bytes(dir.filePath(nombre));
    struct stat hay {};
    if (::lstat(enlace.constData(), &hay) == 0) continue;  // a link already, or a file of the user's
    // EEXIST is no failure: another process may have created the entry since the lstat.
    if (::symlink(Bytes(origen + QLatin1Char('/') + nombre).constData(), enlace.constData()) != 0 && errno != EEXIST)
      return PorQue(errno);
  }

  // The example syllabus the first time only: a user who deleted it has decided.
  if (nueva && !ejemplos.isEmpty()) {
    const QDir ej(ejemplos);
    for (const QString& nombre : ej.entryList({QStringLiteral("*.pre")}, QDir::Files))
      QFile::copy(ej.filePath(nombre), dir.filePath(nombre));
  }
  return {};
}

QString CarpetaUsuario::CarpetaDeTrabajo(const QString& carpetaEjecutable, Dialogos& dialogos) {
  if (!DelSistema()) return carpetaEjecutable;
#ifdef ZORVAL_EJEMPLOS_SISTEMA
  const QString ejemplos = QStringLiteral(ZORVAL_EJEMPLOS_SISTEMA);
#else
  const QString ejemplos;
#endif
  const QString carpeta = Ruta();
  const QString porQue = Preparar(carpetaEjecutable, carpeta, ejemplos);
  if (porQue.isEmpty()) return carpeta;
  dialogos.MsgBox(QStringLiteral("No se puede preparar la carpeta de ZORVAL %1: %2.")
                      .arg(QDir::toNativeSeparators(carpeta), porQue),
                  Estilo::StopAceptar);
  // _Exit runs no destructors and need not flush open streams, so they are flushed first.
  std::fflush(nullptr);
  std::_Exit(1);
}
