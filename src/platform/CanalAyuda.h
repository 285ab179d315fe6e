#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// How the program hands a request to its help viewer, a program of its own ("zorval-visor" in
// the program folder) that outlives it: one viewer per user and program folder listens on a
// local socket in a folder that only this user can enter. A request is one line of JSON:
//   {"operacion": "contenido" | "busqueda" | "tema", "archivo": ..., "palabra": ..., "contexto": n}
// and the viewer answers "hecho" once it has taken it.
namespace CanalAyuda {
inline constexpr char kPrograma[] = "zorval-visor";

// The socket of the viewer of this program folder; "" when this user has no private folder.
QString Ruta(const QString& carpetaPrograma);
// Hands the request to the viewer listening at ruta; true once the viewer has taken it.
bool Enviar(const QString& ruta, const QJsonObject& peticion, int milisegundos);
// Whether the process at the other end of a connected local socket runs as this user.
bool MismoUsuario(qintptr descriptor);

// A request as the viewer's command line, and back; {} for a command line that is none.
QStringList Argumentos(const QJsonObject& peticion);
QJsonObject DeArgumentos(const QStringList& argumentos);
}  // namespace CanalAyuda
