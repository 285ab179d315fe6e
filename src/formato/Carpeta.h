// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Folder look-ups that ignore letter case and skip hidden files, as the program expects.
// Only regular files count (after following a link): a pipe, a device or a folder named like
// a syllabus is not one.
namespace Carpeta {
// Names (without folder) of the regular, non-hidden files whose name ends in sufijo,
// letter case ignored, in the order the folder returns them. Names that this system's file
// name encoding cannot spell are left out.
QStringList Enumerar(const QString& carpeta, const QString& sufijo);
// The same, with the names the encoding cannot spell too, each in its escaped form: every
// byte that is not part of the encoding stands as the character U+DC00 + byte. Nativo() gives
// the bytes back; Visible() a text to show.
QStringList EnumerarTodos(const QString& carpeta, const QString& sufijo);
// The syllabi (*.pre) of a folder in the order the chooser lists them: Spanish, letter case
// ignored.
QStringList Temarios(const QString& carpeta);
// The name as the folder spells it, or "" when no non-hidden file of that name exists.
QString Buscar(const QString& carpeta, const QString& nombre);
// Full path to open for nombre: an existing file of that name in any case, else carpeta + nombre.
QString Resolver(const QString& carpeta, const QString& nombre);
// The bytes of a path for the system, escaped bytes restored.
QByteArray Nativo(const QString& ruta);
// A name for a message: each escaped byte shown as the Latin-1 character of that byte.
QString Visible(const QString& nombre);
}  // namespace Carpeta
