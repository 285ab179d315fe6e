#pragma once
#include <QString>
#include <cstdint>

#include "store/RegPregunta.h"

// The single file slot: one syllabus open for random access with 2400-byte records.
// Failures throw ErrorPlataforma.
class RanuraArchivo {
 public:
  RanuraArchivo() = default;
  RanuraArchivo(const RanuraArchivo&) = delete;
  RanuraArchivo& operator=(const RanuraArchivo&) = delete;
  ~RanuraArchivo();

  // Opens for reading and writing, creating a missing file empty; a read-only file is
  // opened for reading alone, so that only a save fails.
  void Abrir(const QString& ruta);
  bool Abierta() const { return fd_ >= 0; }
  std::int64_t Longitud() const;
  // Whole records only: a trailing part of a record does not count.
  std::int64_t NumRegistros() const { return Longitud() / LongRegistro; }
  // Record n counted from 1. Reading past the end gives blanks, as the platform does.
  RegPregunta Leer(std::int64_t n) const;
  // Writes and syncs record n, so that a confirmed save survives a crash.
  void Escribir(std::int64_t n, const RegPregunta& r);
  void Cerrar();

 private:
  int fd_ = -1;
};
