// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// How the program hands a request to its help viewer, a program of its own ("zorval-visor"
// installed beside the program) that outlives it: one viewer per user and program folder
// listens on a local socket, and holds a lock in this user's private folder for as long as it
// lives. The socket's name is in the abstract namespace, so that it always fits however long
// the home folder's path is; since such a name has no file permissions, it has a random part
// that the viewer keeps in the private folder, and both ends check that the other runs as
// this user. A request is one line of JSON:
//   {"operacion": "contenido" | "busqueda" | "tema", "archivo": ..., "palabra": ..., "contexto": n}
// and the viewer answers "hecho" once it has taken it. The program does not wait for the
// answer: a viewer that is alive takes the line from its socket whenever it runs again.
// Plain system calls, so that the program needs no network library for it.
namespace CanalAyuda {
inline constexpr char kPrograma[] = "zorval-visor";

// The channel of the viewer of this program folder: a name in this user's private folder;
// "" when this user has none.
QString Ruta(const QString& carpetaPrograma);
// The file whose lock the viewer of that channel holds for its whole life.
inline QString RutaVida(const QString& ruta) { return ruta + QStringLiteral(".vivo"); }
// The file in the private folder that holds the channel's socket name.
inline QString RutaNombre(const QString& ruta) { return ruta + QStringLiteral(".nombre"); }
// The channel's socket name in the abstract namespace (without its leading zero byte), as the
// viewer alive wrote it; "" when there is none.
QByteArray Direccion(const QString& ruta);
// A fresh name for the channel, with a random part, kept as its name; "" when it cannot be kept.
QByteArray NuevaDireccion(const QString& ruta);
// A socket listening at a fresh name of the channel, or -1; `tomado`: every name tried was
// another process's.
int Escuchar(const QString& ruta, bool* tomado = nullptr);
// Whether a viewer of that socket is alive (running, stopped or busy).
bool VisorVivo(const QString& ruta);
// Puts the request into the socket of the viewer of that channel, never waiting; true once
// the whole line is there, for a viewer that runs as this user. `ajeno`: the name is held by
// another user, a channel that is dead.
bool Entregar(const QString& ruta, const QJsonObject& peticion, bool* ajeno = nullptr);
// Whether the process at the other end of a connected local socket runs as this user.
bool MismoUsuario(qintptr descriptor);
// The request as its line on the socket, newline included.
QByteArray Linea(const QJsonObject& peticion);

// A request as the viewer's command line, and back; {} for a command line that is none.
QStringList Argumentos(const QJsonObject& peticion);
QJsonObject DeArgumentos(const QStringList& argumentos);
}  // namespace CanalAyuda
