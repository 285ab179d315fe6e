// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a syllabus file, read in large pieces for exportar and comprobar alike.
#include <sys/types.h>

#include <QByteArray>
#include <memory>

#include "formato/RegPregunta.h"

class LectorRegistros {
 public:
  // What one read gave: a record that an earlier piece had begun, whole records one after
  // another, and records of a hole counted without reading (when holes are counted).
  struct Trozo {
    QByteArrayView unido;
    const char* datos = nullptr;
    qsizetype registros = 0;
    qsizetype ceros = 0;
    template <typename F>
    void ParaCada(F&& f) const {
      if (!unido.isEmpty()) f(unido);
      for (qsizetype k = 0; k < registros; ++k) f(QByteArrayView(datos + k * LongRegistro, LongRegistro));
    }
  };

  // contarHuecos: a hole of a sparse file reads as zeros, so its whole records are counted
  // and not read.
  LectorRegistros(int fd, bool contarHuecos);
  // The next piece; false at the end or on a failed read (Errno()).
  bool Siguiente(Trozo& t);
  qsizetype Cola() const { return resto_.size(); }  // bytes after the last whole record
  // The whole records that lie in holes of the file, asked of the file system without reading
  // them; *primero is the first of them, counted from 1.
  static qsizetype EnHuecos(int fd, qsizetype* primero);
  int Errno() const { return errno_; }

 private:
  int fd_;
  bool huecos_;
  off_t pos_ = 0;
  std::unique_ptr<char[]> trozo_;  // not cleared: each read fills what is walked
  QByteArray resto_, unido_;
  int errno_ = 0;
};
