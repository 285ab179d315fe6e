#pragma once
// The files of the command-line tool: inputs opened without waiting and checked on their
// descriptor, outputs written whole or not at all, the program's lock seen from outside.
#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include "formato/ArchivoEnCurso.h"

namespace Archivos {

// What an input may be, besides a regular file.
enum class Admite { SoloNormales, Tuberias };

// Opens ruta ("-": the standard input, whatever it is) to read, never waiting. What is not a
// regular file (or, with Tuberias, a pipe or a socket) is refused with the reason in *error.
int AbrirLectura(const QString& ruta, Admite admite, QString* error);
// read() that retries when interrupted: bytes read, 0 at the end, -1 with errno.
qsizetype Leer(int fd, char* destino, qsizetype n);
bool EscribirTodo(int fd, const char* datos, qsizetype n);

// The program runs in carpeta: its single-copy lock, a flock on ".zorval.lock", is held.
bool ProgramaAbierto(const QByteArray& carpeta);

// Removes from carpeta what runs of this tool that were killed left behind.
void LimpiarRestos(const QByteArray& carpeta);

// A new file in a folder, with no name while it is written. Where the file system allows no
// such file, or once it is whole and waits to take its place, it has a hidden name that
// holds the process number, so that a later run removes it when this process is gone.
class ArchivoNuevo : public ArchivoEnCurso {
 public:
  ArchivoNuevo() : ArchivoEnCurso(Restos::PorProceso) {}
  bool Crear(const QByteArray& carpeta, mode_t modo) { return ArchivoEnCurso::Crear(carpeta, modo); }
};

}  // namespace Archivos
