// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CarpetaPropia.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "formato/CarpetaUsuario.h"
#include "formato/Errores.h"
#include "platform/Dialogos.h"

namespace {

QByteArray Bytes(const QString& ruta) { return QFile::encodeName(ruta); }

QString PorQue(int errnum) { return DescripcionError(NumeroDesdeErrno(errnum)); }

QString Nombre(const QByteArray& ruta) { return QDir::toNativeSeparators(QFile::decodeName(ruta)); }

// The link to `destino` put at `enlace` in one step, over whatever non-folder is there.
bool Enlazar(const QByteArray& destino, const QByteArray& enlace) {
  for (int intento = 0; intento < 8; ++intento) {
    const QByteArray temporal = enlace + ".zorval-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    if (::symlink(destino.constData(), temporal.constData()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(temporal.constData(), enlace.constData()) == 0) return true;
    const int e = errno;
    ::unlink(temporal.constData());
    errno = e;
    return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

QString CarpetaPropia::PorQueNoSirve(const QString& carpeta, bool propia) {
  char* real = ::realpath(Bytes(carpeta).constData(), nullptr);
  if (!real) return PorQue(errno);
  QByteArray ruta(real);
  std::free(real);
  struct stat st {};
  if (::stat(ruta.constData(), &st) != 0) return PorQue(errno);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("ya existe y no es una carpeta");
  const QString consejo = QStringLiteral(", y ZORVAL no usa una carpeta donde otro podría poner programas que "
                                         "se ejecutarían como usted. ");
  if ((st.st_mode & (propia ? S_IWGRP | S_IWOTH : S_IWOTH)) != 0)
    return QStringLiteral("otros usuarios pueden escribir en ella") + consejo +
           QStringLiteral("Quíteles ese permiso (chmod go-w) o use otra carpeta.");
  if (propia && st.st_uid != ::geteuid())
    return QStringLiteral("es de otro usuario") + consejo + QStringLiteral("Use una carpeta suya.");
  if (!propia) return {};
  // Whoever can rename a folder above it can put another folder in its place.
  while (ruta.size() > 1) {
    ruta.truncate(qMax<qsizetype>(ruta.lastIndexOf('/'), 1));
    if (::stat(ruta.constData(), &st) != 0) return PorQue(errno);
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
      return QStringLiteral("está dentro de %1, que es de otro usuario").arg(Nombre(ruta)) + consejo +
             QStringLiteral("Use otra carpeta.");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
      return QStringLiteral("está dentro de %1, donde otros usuarios pueden escribir").arg(Nombre(ruta)) + consejo +
             QStringLiteral("Use otra carpeta.");
  }
  return {};
}

QString CarpetaPropia::Preparar(const QString& instalada, const QString& carpeta, const QString& ejemplos) {
  if (carpeta.isEmpty()) return QStringLiteral("no se sabe cuál es la carpeta personal del usuario");
  const QByteArray destino = Bytes(carpeta);
  bool nueva = false;
  QDir().mkpath(QFileInfo(carpeta).absolutePath());
  // Made by the program: another user of the machine cannot look into it.
  if (::mkdir(destino.constData(), 0700) == 0) nueva = true;
  else if (errno != EEXIST) return PorQue(errno);
  if (const QString porQue = PorQueNoSirve(carpeta, true); !porQue.isEmpty()) return porQue;

  const QString origen = QDir(instalada).canonicalPath();
  if (origen.isEmpty()) return QStringLiteral("no se encuentra la carpeta instalada %1").arg(instalada);
  if (origen == QDir(carpeta).canonicalPath()) return {};

  // Links to installed files that an upgrade took away.
  const QDir dir(carpeta);
  for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    if (fi.isSymLink() && fi.symLinkTarget().startsWith(origen + QLatin1Char('/')) && !fi.exists())
      ::unlink(Bytes(fi.filePath()).constData());
  }
  for (const QString& nombre : QDir(origen).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QByteArray enlace = Bytes(dir.filePath(nombre));
    const QByteArray instalado = Bytes(origen + QLatin1Char('/') + nombre);
    struct stat hay {};
    if (::lstat(enlace.constData(), &hay) == 0) {
      if (hay.st_uid == ::geteuid()) continue;  // a link already, or a file of the user's
      // Someone else's where the program's link belongs: never kept, never followed.
      if (S_ISDIR(hay.st_mode) || !Enlazar(instalado, enlace))
        return QStringLiteral("%1 es de otro usuario").arg(QDir::toNativeSeparators(dir.filePath(nombre)));
      continue;
    }
    if (::symlink(instalado.constData(), enlace.constData()) != 0 && errno != EEXIST) return PorQue(errno);
  }

  // The example syllabus the first time only: a user who deleted it has decided.
  if (nueva && !ejemplos.isEmpty()) {
    const QDir ej(ejemplos);
    for (const QString& nombre : ej.entryList({QStringLiteral("*.pre")}, QDir::Files))
      QFile::copy(ej.filePath(nombre), dir.filePath(nombre));
  }
  return {};
}

QString CarpetaPropia::CarpetaDeTrabajo(const QString& carpetaEjecutable, Dialogos& dialogos) {
  QString carpeta = carpetaEjecutable;
  QString porQue;
  if (!CarpetaUsuario::DelSistema()) {
    porQue = PorQueNoSirve(carpeta, false);
  } else {
#ifdef ZORVAL_EJEMPLOS_SISTEMA
    const QString ejemplos = QStringLiteral(ZORVAL_EJEMPLOS_SISTEMA);
#else
    const QString ejemplos;
#endif
    carpeta = CarpetaUsuario::Ruta();
    porQue = Preparar(carpetaEjecutable, carpeta, ejemplos);
    // From here on the folder that was checked, not a name that could be made to lead elsewhere.
    if (porQue.isEmpty()) carpeta = QDir(carpeta).canonicalPath();
  }
  if (porQue.isEmpty()) return carpeta;
  const QString texto =
      QStringLiteral("No se puede preparar la carpeta de ZORVAL %1: %2").arg(QDir::toNativeSeparators(carpeta), porQue);
  std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
  dialogos.MsgBox(texto.endsWith(QLatin1Char('.')) ? texto : texto + QLatin1Char('.'), Estilo::StopAceptar);
  std::fflush(nullptr);
  std::_Exit(1);
}
