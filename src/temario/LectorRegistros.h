#pragma once
// The records of a syllabus file, read in large pieces for exportar and comprobar alike. From a
// regular file without holes a thread of its own reads ahead into a few pieces, so that the
// kernel's copy and the work on the records overlap; memory stays those pieces.
#include <sys/types.h>

#include <QByteArray>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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
  ~LectorRegistros();
  LectorRegistros(const LectorRegistros&) = delete;
  LectorRegistros& operator=(const LectorRegistros&) = delete;
  // The next piece; false at the end or on a failed read (Errno()).
  bool Siguiente(Trozo& t);
  qsizetype Cola() const { return resto_.size(); }  // bytes after the last whole record
  // The whole records that lie in holes of the file, asked of the file system without reading
  // them; *primero is the first of them, counted from 1.
  static qsizetype EnHuecos(int fd, qsizetype* primero);
  int Errno() const { return errno_; }

 private:
  qsizetype Leer(char*& datos);  // the next bytes, from the thread or from read(); -1 with errno_
  void Adelantar();              // the thread's loop

  int fd_;
  bool huecos_;
  off_t pos_ = 0;
  std::vector<char> trozo_;
  QByteArray resto_, unido_;
  int errno_ = 0;

  // Read ahead: piece k is full (leidos_ >= 0) or free for the thread (-1); the reader takes
  // them in turn.
  static constexpr int kPiezas = 3;
  struct Pieza {
    std::vector<char> datos;
    qsizetype leidos = -1;
    int error = 0;
  };
  std::array<Pieza, kPiezas> piezas_;
  int siguiente_ = 0;   // the piece to take next
  int enUso_ = -1;      // the piece whose bytes the last Trozo points into
  bool parar_ = false;
  bool acabado_ = false;  // the thread has read its last piece
  std::mutex m_;
  std::condition_variable cv_;
  std::thread hilo_;
};
