#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// How the program hands a request to its help viewer, a program of its own ("zorval-visor" in
// the program folder) that outlives it: one viewer per user and program folder listens on a
// local socket in this user's private folder, and holds a lock beside it for as long as it
// lives. A request is one line of JSON:
//   {"operacion": "contenido" | "busqueda" | "tema", "archivo": ..., "palabra": ..., "contexto": n}
// and the viewer answers "hecho" once it has taken it. The program does not wait for the
// answer: a viewer that is alive takes the line from its socket whenever it runs again.
// Plain system calls, so that the program needs no network library for it.
namespace CanalAyuda {
inline constexpr char kPrograma[] = "zorval-visor";

// The socket of the viewer of this program folder; "" when this user has no private folder.
QString Ruta(const QString& carpetaPrograma);
// The file whose lock the viewer listening at ruta holds for its whole life.
inline QString RutaVida(const QString& ruta) { return ruta + QStringLiteral(".vivo"); }
// Whether a viewer of that socket is alive (running, stopped or busy).
bool VisorVivo(const QString& ruta);
// Puts the request into the socket of the viewer listening at ruta, never waiting; true once
// the whole line is there, for a viewer that runs as this user.
bool Entregar(const QString& ruta, const QJsonObject& peticion);
// Whether the process at the other end of a connected local socket runs as this user.
bool MismoUsuario(qintptr descriptor);
// The request as its line on the socket, newline included.
QByteArray Linea(const QJsonObject& peticion);

// A request as the viewer's command line, and back; {} for a command line that is none.
QStringList Argumentos(const QJsonObject& peticion);
QJsonObject DeArgumentos(const QStringList& argumentos);
}  // namespace CanalAyuda
