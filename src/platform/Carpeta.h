#pragma once
#include <QString>
#include <QStringList>

// Folder look-ups that ignore letter case and skip hidden files, as the program expects.
namespace Carpeta {
// Names (without folder) of the regular, non-hidden files whose name ends in sufijo,
// letter case ignored, in the order the folder returns them.
QStringList Enumerar(const QString& carpeta, const QString& sufijo);
// The name as the folder spells it, or "" when no non-hidden file of that name exists.
QString Buscar(const QString& carpeta, const QString& nombre);
// Full path to open for nombre: an existing file of that name in any case, else carpeta + nombre.
QString Resolver(const QString& carpeta, const QString& nombre);
}  // namespace Carpeta
