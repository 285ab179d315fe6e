// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/CarpetaUsuario.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Picks the program's folder from the build setting, then the environment, then the account's own
// entry. CarpetaDelPrograma calls Ruta only when DelSistema is true, and Ruta needs Casa only when
// ZORVAL_CARPETA is empty.
QString Casa() {
  const QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home;
  // A session started without HOME (some service managers): the account's own.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return QFile::decodeName(pw->pw_dir);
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
  if (!pedida.isEmpty()) return QDir::cleanPath(QFileInfo(pedida).absoluteFilePath());
  const QString casa = Casa();
  // Without this check the path would become "/ZORVAL", at the root; callers get an empty string
  // instead.
  if (casa.isEmpty()) return {};
  return QDir::cleanPath(casa + QStringLiteral("/ZORVAL"));
}

QString CarpetaUsuario::CarpetaDelPrograma(const QString& carpetaEjecutable) {
  return DelSistema() ? Ruta() : carpetaEjecutable;
}
