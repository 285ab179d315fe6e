// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "formato/RegPregunta.h"

// The single file slot: one syllabus open for random access with 2400-byte records.
// Failures throw ErrorPlataforma.
class RanuraArchivo {
 public:
  RanuraArchivo() = default;
  RanuraArchivo(const RanuraArchivo&) = delete;
  RanuraArchivo& operator=(const RanuraArchivo&) = delete;
  ~RanuraArchivo();

  // Opens for reading and writing, creating a missing file empty; a read-only file is
  // opened for reading alone, so that only a save fails. Only a regular file opens, and the
  // open never waits (a pipe, a device). A link is followed to a regular file for reading;
  // writing through it only when it leads to a syllabus (a name ending in ".pre"). No file
  // is ever created through a link.
  void Abrir(const QString& ruta);
  bool Abierta() const { return fd_ >= 0; }
  std::int64_t Longitud() const;
  // Whole records only: a trailing part of a record does not count.
  std::int64_t NumRegistros() const { return Longitud() / LongRegistro; }
  // Record n counted from 1. Reading past the end gives blanks, as the platform does.
  RegPregunta Leer(std::int64_t n) const;
  // Writes and syncs record n, so that a confirmed save survives a crash; the first write
  // to a file this slot created also syncs the folder, which holds its name. Fails when the
  // name no longer leads to the file written (replaced or removed since the open).
  void Escribir(std::int64_t n, const RegPregunta& r);
  // Cuts the open file back to longitud and syncs it: undoing a failed write on the very
  // file that was written, whatever has been put at its name since.
  void Recortar(std::int64_t longitud) noexcept;
  void Cerrar();

 private:
  bool NombreLlevaAlArchivo() const;

  int fd_ = -1;
  QByteArray nombre_;         // the name opened, as the system spells it
  QByteArray carpetaCreada_;  // folder to sync at the first write, after the slot created the file
};
