// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The syllabi importar writes: one part after another (several with --dividir), each a
// nameless file until every one is whole, their records written on a thread of their own.
#include <QDir>
#include <QFileInfo>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "temario/Archivos.h"
#include "temario/Temario.h"

// One syllabus being written: where it goes and its nameless file.
struct Parte {
  Archivos::Destino destino;
  std::unique_ptr<Archivos::ArchivoNuevo> archivo;
  qsizetype preguntas = 0;
};

// The records of the syllabi written on a thread of their own, in pieces handed over: the
// kernel's copy of one piece overlaps the reading of the next. At most two wait, so memory
// stays flat whatever the size.
class EscrituraAparte {
 public:
  static constexpr qsizetype kPieza = 1 << 20;
  ~EscrituraAparte() {
    {
      std::unique_lock l(m_);
      fin_ = true;
    }
    cambio_.notify_all();
    if (hilo_.joinable()) hilo_.join();
  }
  // Hands pieza over to be written to a, the part numbered parte; it comes back empty, with
  // room for the next.
  void Entregar(Archivos::ArchivoNuevo* a, qsizetype parte, QByteArray& pieza) {
    if (pieza.isEmpty()) return;
    if (!hilo_.joinable()) hilo_ = std::thread([this] { Escribir(); });
    std::unique_lock l(m_);
    cambio_.wait(l, [this] { return cola_.size() < 2; });
    cola_.push_back({a, parte, std::move(pieza)});
    pieza = QByteArray();
    if (!libres_.empty()) {
      pieza = std::move(libres_.back());
      libres_.pop_back();
    }
    cambio_.notify_all();
    l.unlock();
    pieza.clear();
    if (pieza.capacity() < kPieza + LongRegistro) pieza.reserve(kPieza + LongRegistro);
  }
  // The errno of the first write that failed, and its part; with esperar, once all handed
  // over is written.
  int Fallo(qsizetype* parte, bool esperar) {
    std::unique_lock l(m_);
    if (esperar) cambio_.wait(l, [this] { return cola_.empty() && !escribiendo_; });
    *parte = parteFallida_;
    return errno_;
  }

 private:
  struct Tarea {
    Archivos::ArchivoNuevo* archivo;
    qsizetype parte;
    QByteArray pieza;
  };
  void Escribir() {
    std::unique_lock l(m_);
    for (;;) {
      cambio_.wait(l, [this] { return fin_ || !cola_.empty(); });
      if (cola_.empty()) return;
      Tarea t = std::move(cola_.front());
      cola_.pop_front();
      escribiendo_ = true;
      const bool seguir = errno_ == 0;  // after a failure, nothing more
      l.unlock();
      const bool bien = !seguir || t.archivo->Escribir(t.pieza);
      t.pieza.clear();  // keeps its room
      l.lock();
      if (!bien) {
        errno_ = t.archivo->Errno();
        parteFallida_ = t.parte;
      }
      escribiendo_ = false;
      libres_.push_back(std::move(t.pieza));
      cambio_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cambio_;
  std::deque<Tarea> cola_;
  std::vector<QByteArray> libres_;
  bool escribiendo_ = false, fin_ = false;
  int errno_ = 0;
  qsizetype parteFallida_ = -1;
  std::thread hilo_;
};

// The syllabi being written, one part after another (several with --dividir), each a nameless
// file until every one is whole.
class Escritura {
 public:
  Escritura(bool dividir, const QString& destino) : dividir_(dividir), destino_(destino) {
    pieza_.reserve(EscrituraAparte::kPieza + LongRegistro);
  }
  // One question more: its record at registro, or p when the reader gives no record.
  void Anadir(const char* registro, const Temario::Pregunta& p) {
    Parte* parte = partes_.empty() ? nullptr : &partes_.back();
    if (parte == nullptr || (dividir_ && parte->preguntas == MaxPreg)) {
      if (parte && parte->destino.error.isEmpty()) {
        Entregar(true);
        if (error_) return;
        if (!parte->archivo->Terminar()) return Fallo(*parte);
      }
      parte = NuevaParte();
      if (error_) return;
    }
    ++parte->preguntas;
    if (!parte->destino.error.isEmpty()) return;
    if (registro) pieza_.append(registro, LongRegistro);
    else Temario::AnadirRegistro(pieza_, p);
    if (pieza_.size() >= EscrituraAparte::kPieza) Entregar(false);
  }
  // What is still held to the last part (when there is more to write), and all of it written.
  void Acabar(bool escribir) {
    if (escribir && !partes_.empty() && partes_.back().destino.error.isEmpty()) Entregar(false);
    Visto(true);
  }
  int Error() const { return error_; }  // errno of the first failed write
  const QString& FallidoEn() const { return fallidoEn_; }
  std::vector<Parte>& Partes() { return partes_; }

 private:
  // The n-th syllabus written, counted from 0.
  QString NombreParte(qsizetype n) const {
    if (!dividir_) return destino_;
    const QFileInfo fi(destino_);
    return QDir(fi.path()).filePath(fi.fileName().chopped(4) + u' ' + Temario::Sufijo(n) + fi.fileName().right(4));
  }
  Parte* NuevaParte() {
    Parte p;
    p.destino = Archivos::Resolver(NombreParte(static_cast<qsizetype>(partes_.size())));
    p.archivo = std::make_unique<Archivos::ArchivoNuevo>();
    if (p.destino.error.isEmpty()) {
      const QByteArray carpeta = Archivos::CarpetaDe(p.destino.final);
      if (partes_.empty()) Archivos::QuitarRestos(carpeta);
      if (!p.archivo->Crear(carpeta, Archivos::Modo(p.destino.final))) Fallo(p);
    }
    partes_.push_back(std::move(p));
    return &partes_.back();
  }
  // The piece handed over to be written to the last part, with esperar once it is.
  void Entregar(bool esperar) {
    aparte_.Entregar(partes_.back().archivo.get(), static_cast<qsizetype>(partes_.size()) - 1, pieza_);
    Visto(esperar);
  }
  // A failure of the writing thread's, seen so far or once all is written, is this order's.
  void Visto(bool esperar) {
    qsizetype k = -1;
    const int e = aparte_.Fallo(&k, esperar);
    if (e != 0 && error_ == 0) {
      error_ = e;
      fallidoEn_ = partes_[static_cast<size_t>(k)].destino.nombre;
    }
  }
  void Fallo(const Parte& p) {
    error_ = p.archivo->Errno();
    fallidoEn_ = p.destino.nombre;
  }
  bool dividir_;
  QString destino_;
  std::vector<Parte> partes_;
  EscrituraAparte aparte_;  // after partes_, so gone first: its thread writes to them
  QByteArray pieza_;
  int error_ = 0;
  QString fallidoEn_;
};
