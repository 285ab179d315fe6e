// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of the command-line tool: inputs opened without waiting and checked on their
// descriptor, outputs written whole or not at all, the program's lock seen from outside.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "formato/ArchivoEnCurso.h"

namespace Archivos {

// What an input may be, besides a regular file.
enum class Admite { SoloNormales, Tuberias };

// Opens ruta ("-": the standard input, whatever it is) to read. What is not a regular file (or,
// with Tuberias, a pipe or a socket) is refused with the reason in *error, without waiting; a
// named pipe is read as cat reads one, waiting for its writer.
int AbrirLectura(const QString& ruta, Admite admite, QString* error);
// read() that retries when interrupted: bytes read, 0 at the end, -1 with errno.
qsizetype Leer(int fd, char* destino, qsizetype n);

// The program runs in carpeta: its single-copy lock, a flock on ".zorval.lock", is held.
bool ProgramaAbierto(const QByteArray& carpeta);
// Whether a line of /proc/locks is a flock held (not waited for) on the file of that device
// and inode.
bool LineaDeCerrojo(const char* linea, unsigned mayor, unsigned menor, unsigned long long inodo);

// Removes from carpeta what runs of this tool that were killed left behind.
void QuitarRestos(const QByteArray& carpeta);

// A new file in a folder, with no name while it is written. Where the file system allows no
// such file, or once it is whole and waits to take its place, it has a hidden name that
// holds the process number, so that a later run removes it when this process is gone.
class ArchivoNuevo : public ArchivoEnCurso {
 public:
  ArchivoNuevo() : ArchivoEnCurso(Restos::PorProceso) {}
  bool Crear(const QByteArray& carpeta, mode_t modo) { return ArchivoEnCurso::Crear(carpeta, modo); }
};

// A syllabus named on the command line, found as the program finds one: letter case ignored.
QString Encontrar(const QString& ruta);
QByteArray Nativa(const QString& ruta);
// The folder of a path, "." when it names none.
QByteArray CarpetaDe(const QByteArray& ruta);
// The mode a new file gets, or the one of the file it replaces.
mode_t Modo(const QByteArray& final);

// Where a syllabus is to be written, as the program would write it.
struct Destino {
  QString nombre;    // as told to the user
  QByteArray final;  // the file to write: the target of a link
  bool existe = false;
  QString error;  // not to be written, and why
};
Destino Resolver(const QString& ruta);

// Where an order's output goes: the standard output ("-" or the file it is), inside what is
// not a regular file (a pipe, a device), or a new file that takes its name only when whole.
class Salida {
 public:
  // A status of Mensajes (Bien, or why not, told in *error without the tool's name).
  int Abrir(const QString& ruta, bool reemplazar, QString* error);
  bool Escribir(const QByteArray& b);
  // Everything written: a new file synced and put in its place. A status, told in *error.
  int Terminar(bool reemplazar, QString* error);
  bool EsEstandar() const { return estandar_; }
  const QString& Nombre() const { return ruta_; }

 private:
  QString Donde() const;
  QString ruta_;
  QByteArray final_;
  int fd_ = -1;
  bool estandar_ = false;
  std::unique_ptr<ArchivoNuevo> nuevo_;
  bool bien_ = true;
  int errno_ = 0;
};

}  // namespace Archivos
