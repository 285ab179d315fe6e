// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

// A folder for this user's sockets and locks that no other user can enter or write: the
// session's runtime folder (XDG_RUNTIME_DIR) when it is this user's and closed to others,
// else "zorval" in the user's own cache folder, made so. Never a name in a folder everyone
// can write, where another user could put something first. "" when there is none.
QString CarpetaPrivada();

// A short name for things of this computer and this folder, the same in every process.
QByteArray ClaveDeCarpeta(const QString& carpeta);
