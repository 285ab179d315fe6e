#pragma once
// The records of a syllabus file, read in large pieces for exportar and comprobar alike.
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
  // and not read. Without it the file is read ahead on a thread of its own, while the caller
  // works on what came before.
  LectorRegistros(int fd, bool contarHuecos);
  ~LectorRegistros();
  LectorRegistros(const LectorRegistros&) = delete;
  LectorRegistros& operator=(const LectorRegistros&) = delete;
  // No further reads: the thread reading ahead is done when this returns (call it before the
  // file is closed).
  void Parar();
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
  std::vector<char> trozo_;
  QByteArray resto_, unido_;
  int errno_ = 0;

  // Read ahead: pieces in turn, the one the caller holds never written over.
  struct Leido {
    std::vector<char> datos;
    qsizetype n = 0;
    int error = 0;
  };
  static constexpr size_t kPiezas = 3;
  std::array<Leido, kPiezas> piezas_;
  size_t leidas_ = 0, devueltas_ = 0;  // pieces read, pieces handed back by the caller
  bool enMano_ = false, parar_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  std::thread hilo_;
  void LeerDelante();
  qsizetype Leer(const char*& datos);
};
