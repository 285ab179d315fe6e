// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CarpetaPropia.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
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

const QString kConsejo = QStringLiteral(", y ZORVAL no usa una carpeta donde otro podría poner programas que "
                                        "se ejecutarían como usted. ");

// Whoever owns a folder or a link on the way, or can write a folder on the way without the
// sticky bit, can make the name lead elsewhere.
bool DeOtro(const struct stat& st) { return st.st_uid != 0 && st.st_uid != ::geteuid(); }

QString PorQueNoPasa(const struct stat& st, const QByteArray& ruta) {
  if (S_ISLNK(st.st_mode) && DeOtro(st))
    return QStringLiteral("pasa por %1, un enlace de otro usuario").arg(Nombre(ruta)) + kConsejo +
           QStringLiteral("Use otra carpeta.");
  if (S_ISLNK(st.st_mode)) return {};
  if (DeOtro(st))
    return QStringLiteral("está dentro de %1, que es de otro usuario").arg(Nombre(ruta)) + kConsejo +
           QStringLiteral("Use otra carpeta.");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
    return QStringLiteral("está dentro de %1, donde otros usuarios pueden escribir").arg(Nombre(ruta)) + kConsejo +
           QStringLiteral("Use otra carpeta.");
  return {};
}

// The folder the name leads to, followed one step at a time from "/" through descriptors, each
// link and folder on the way looked at as it is passed (made where missing: the folder itself
// 0700). Afterwards nothing is looked up by that name again.
struct Resuelta {
  int fd = -1;
  QByteArray ruta;  // of the descriptor, with no link in it
  bool nueva = false;
  QString porQue;
};

Resuelta Resolver(const QByteArray& nombre) {
  Resuelta r;
  QList<QByteArray> pendientes = nombre.split('/');
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  QByteArray ruta;  // of fd; "" is "/"
  int enlaces = 0;
  const auto fallo = [&](const QString& porQue) {
    if (fd >= 0) ::close(fd);
    r.porQue = porQue;
    return r;
  };
  while (fd >= 0 && !pendientes.isEmpty()) {
    const QByteArray parte = pendientes.takeFirst();
    if (parte.isEmpty() || parte == ".") continue;
    if (parte == "..") {
      const int arriba = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = arriba;
      ruta.truncate(qMax<qsizetype>(ruta.lastIndexOf('/'), 0));
      continue;
    }
    const QByteArray aqui = ruta + '/' + parte;
    const bool ultima = std::all_of(pendientes.cbegin(), pendientes.cend(),
                                    [](const QByteArray& p) { return p.isEmpty() || p == "."; });
    struct stat st {};
    if (::fstatat(fd, parte.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || ::mkdirat(fd, parte.constData(), ultima ? 0700 : 0777) != 0) return fallo(PorQue(errno));
      r.nueva = ultima;
      if (::fstatat(fd, parte.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fallo(PorQue(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (const QString porQue = PorQueNoPasa(st, aqui); !porQue.isEmpty()) return fallo(porQue);
      QByteArray destino(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(fd, parte.constData(), destino.data(), static_cast<size_t>(destino.size()));
      if (n <= 0 || n >= destino.size() || ++enlaces > 40) return fallo(PorQue(n < 0 ? errno : ELOOP));
      destino.truncate(n);
      pendientes = destino.split('/') + pendientes;
      if (destino.startsWith('/')) {
        ::close(fd);
        fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ruta.clear();
      }
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return fallo(QStringLiteral("ya existe y no es una carpeta"));
    const int dentro = ::openat(fd, parte.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dentro < 0) return fallo(PorQue(errno));
    ::close(fd);
    fd = dentro;
    ruta = aqui;
    // The folder itself is judged as a whole by PorQueNoSirve; the ones it is reached through here.
    if (!ultima) {
      if (::fstat(fd, &st) != 0) return fallo(PorQue(errno));
      if (const QString porQue = PorQueNoPasa(st, aqui); !porQue.isEmpty()) return fallo(porQue);
    }
  }
  if (fd < 0) return fallo(PorQue(errno));
  r.fd = fd;
  r.ruta = ruta.isEmpty() ? QByteArray("/") : ruta;
  return r;
}

// Whether ruta still names the folder of fd.
bool SigueSiendo(int fd, const QByteArray& ruta) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(ruta.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
  const QString& consejo = kConsejo;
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

QString CarpetaPropia::Preparar(const QString& instalada, const QString& pedida, const QString& ejemplos,
                                QString* resuelta) {
  if (pedida.isEmpty()) return QStringLiteral("no se sabe cuál es la carpeta personal del usuario");
  // Made by the program where missing: another user of the machine cannot look into it.
  const Resuelta r = Resolver(Bytes(QFileInfo(pedida).absoluteFilePath()));
  if (r.fd < 0) return r.porQue;
  const QString porQue = PrepararResuelta(instalada, QFile::decodeName(r.ruta), ejemplos, r.nueva);
  const bool sigue = SigueSiendo(r.fd, r.ruta);
  ::close(r.fd);
  if (!porQue.isEmpty()) return porQue;
  if (!sigue) return QStringLiteral("otro proceso la ha cambiado de sitio mientras se preparaba");
  if (resuelta) *resuelta = QFile::decodeName(r.ruta);
  return {};
}

// From here on the folder as resolved: every folder on its way is root's or the user's and shut
// to others, so no one else can make that name lead elsewhere.
QString CarpetaPropia::PrepararResuelta(const QString& instalada, const QString& carpeta, const QString& ejemplos,
                                        bool nueva) {
  if (const QString porQue = PorQueNoSirve(carpeta, true); !porQue.isEmpty()) return porQue;

  const QString origen = QDir(instalada).canonicalPath();
  if (origen.isEmpty()) return QStringLiteral("no se encuentra la carpeta instalada %1").arg(instalada);
  if (origen == carpeta) return {};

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
    // From here on the folder that was checked, not a name that could be made to lead elsewhere.
    porQue = Preparar(carpetaEjecutable, carpeta, ejemplos, &carpeta);
  }
  if (porQue.isEmpty()) return carpeta;
  const QString texto =
      QStringLiteral("No se puede preparar la carpeta de ZORVAL %1: %2").arg(QDir::toNativeSeparators(carpeta), porQue);
  std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
  dialogos.MsgBox(texto.endsWith(QLatin1Char('.')) ? texto : texto + QLatin1Char('.'), Estilo::StopAceptar);
  std::fflush(nullptr);
  std::_Exit(1);
}
