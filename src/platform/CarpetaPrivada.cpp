// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CarpetaPrivada.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {
// Ours, a folder (not a link to one), and shut to group and others.
bool EsPrivada(const QByteArray& ruta) {
  struct stat st {};
  return ::lstat(ruta.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

QByteArray CarpetaPersonal() {
  const QByteArray home = qgetenv("HOME");
  if (home.startsWith('/')) return home;
  const passwd* pw = ::getpwuid(::geteuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? QByteArray(pw->pw_dir) : QByteArray();
}
}  // namespace

QString CarpetaPrivada() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && EsPrivada(runtime)) return QFile::decodeName(runtime);
  QByteArray cache = qgetenv("XDG_CACHE_HOME");
  if (!cache.startsWith('/')) {
    const QByteArray personal = CarpetaPersonal();
    if (personal.isEmpty()) return {};
    cache = personal + "/.cache";
  }
  ::mkdir(cache.constData(), 0700);
  const QByteArray propia = cache + "/zorval";
  ::mkdir(propia.constData(), 0700);
  if (!EsPrivada(propia)) return {};
  // A name this system cannot spell would not lead back here.
  const QString texto = QFile::decodeName(propia);
  return QFile::encodeName(texto) == propia ? texto : QString();
}

QByteArray ClaveDeCarpeta(const QString& carpeta) {
  QFileInfo fi(carpeta);
  const QString ruta = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
  // A home shared by several computers holds the runtime things of each.
  const QByteArray todo = QSysInfo::machineHostName().toUtf8() + '\0' + QFile::encodeName(ruta);
  return QCryptographicHash::hash(todo, QCryptographicHash::Sha1).toHex().left(16);
}
