/*
 * Looks files up in a folder by ending or by name, ignoring letter case and passing over names
 * that begin with a dot; the folder is read anew at each call.
 */
#include "platform/Carpeta.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool Oculto(const QString& nombre) { return nombre.startsWith(QLatin1Char('.')); }

QFileInfoList Archivos(const QString& carpeta) {
  return QDir(carpeta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
}
}  // namespace

namespace Carpeta {
QStringList Enumerar(const QString& carpeta, const QString& sufijo) {
  QStringList nombres;
  for (const QFileInfo& fi : Archivos(carpeta)) {
    const QString n = fi.fileName();
    if (Oculto(n) || !n.endsWith(sufijo, Qt::CaseInsensitive)) continue;
    if (n.length() <= sufijo.length()) continue;  // "*.pre" needs a name before the dot
    nombres << n;
  }
  return nombres;
}

QString Buscar(const QString& carpeta, const QString& nombre) {
  if (nombre.isEmpty() || nombre.contains(QLatin1Char('/'))) return {};
  const QFileInfo exacto(QDir(carpeta).filePath(nombre));
  // The exact spelling wins: with "A.pre" and "a.pre" both present, asking for "a.pre" gives
  // "a.pre", whatever order the folder lists them in.
  if (exacto.isFile() && !Oculto(nombre)) return nombre;
  for (const QFileInfo& fi : Archivos(carpeta)) {
    const QString n = fi.fileName();
    if (!Oculto(n) && n.compare(nombre, Qt::CaseInsensitive) == 0) return n;
  }
  return {};
}

// A name that is not found is kept as given, so the caller still gets a path at which to create
// it.
QString Resolver(const QString& carpeta, const QString& nombre) {
  const QString hallado = Buscar(carpeta, nombre);
  return QDir(carpeta).filePath(hallado.isEmpty() ? nombre : hallado);
}
}  // namespace Carpeta
