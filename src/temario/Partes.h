// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The syllabi importar writes: one part after another (several with --dividir, one or more for
// each category with --por-categoria), each a nameless file until every one is whole, their
// records written on a thread of their own.
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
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

// The syllabi being written, one part after another (several with --dividir, one or more
// for each category with --por-categoria), each a nameless file until every one is whole.
class Escritura {
 public:
  Escritura(bool dividir, const QString& destino) : dividir_(dividir), destino_(destino) {
    pieza_.reserve(EscrituraAparte::kPieza + LongRegistro);
  }
  // The next question's group, counted: with --por-categoria the syllabus named after the last
  // part of its category, in the folder of TEMARIO.pre; a question in no category (or in the
  // bank's top) goes to TEMARIO.pre, as every one does without it.
  void Contar(const QString& categoria) {
    QString nombre = categoria.section(u'/', -1).trimmed();
    static const QStringList kSinNombre = {"$course$", "$system$", "$module$", "$coursecategory$", "top", ".", ".."};
    if (kSinNombre.contains(nombre)) nombre.clear();
    const QFileInfo fi(destino_);
    auto it = porNombre_.constFind(nombre.toLower());
    if (it == porNombre_.cend()) {
      it = porNombre_.insert(nombre.toLower(), grupos_.size());
      // TEMARIO.pre's own named as given, as without categories.
      const QString base = nombre.isEmpty() && !dividir_ ? destino_.chopped(4)
                           : nombre.isEmpty()            ? QDir(fi.path()).filePath(fi.fileName().chopped(4))
                                                         : QDir(fi.path()).filePath(nombre);
      grupos_.push_back({base, {}, 0});
    }
    grupo_ = *it;
    ++grupos_[grupo_].preguntas;
  }
  // One question more, to the group last counted: its record at registro, or p when the reader
  // gives no record.
  void Anadir(const char* registro, const Temario::Pregunta& p) {
    Grupo& g = grupos_[grupo_];
    Parte* parte = g.partes.empty() ? nullptr : &partes_[g.partes.back()];
    // Another category's part: what is held for the last one goes first.
    if (!partes_.empty() && parte != &partes_[activa_] && partes_[activa_].destino.error.isEmpty()) Entregar(false);
    if (parte == nullptr || (dividir_ && parte->preguntas == MaxPreg)) {
      if (parte && parte->destino.error.isEmpty()) {
        Entregar(true);
        if (error_) return;
        if (!parte->archivo->Terminar()) return Fallo(*parte);
      }
      parte = NuevaParte(g);
      if (error_) return;
    }
    activa_ = static_cast<size_t>(parte - partes_.data());
    ++parte->preguntas;
    if (!parte->destino.error.isEmpty()) return;
    if (registro) pieza_.append(registro, LongRegistro);
    else Temario::AnadirRegistro(pieza_, p);
    if (pieza_.size() >= EscrituraAparte::kPieza) Entregar(false);
  }
  // What is still held to the last part (when there is more to write), and all of it written.
  void Acabar(bool escribir) {
    if (escribir && !partes_.empty() && partes_[activa_].destino.error.isEmpty()) Entregar(false);
    Visto(true);
  }
  int Error() const { return error_; }  // errno of the first failed write
  const QString& FallidoEn() const { return fallidoEn_; }
  std::vector<Parte>& Partes() { return partes_; }
  // The most questions one syllabus (before --dividir) gets, and its name.
  qsizetype Mayor(QString* nombre) const {
    qsizetype mayor = 0;
    for (const Grupo& g : grupos_) {
      if (g.preguntas <= mayor) continue;
      mayor = g.preguntas;
      *nombre = QFileInfo(g.base).fileName();
    }
    return mayor;
  }

 private:
  struct Grupo {
    QString base;                // the path of its syllabus, without ".pre"
    std::vector<size_t> partes;  // in partes_
    qsizetype preguntas = 0;
  };
  // The n-th syllabus of a group, counted from 0.
  QString NombreParte(const Grupo& g, qsizetype n) const {
    const QString extension = QFileInfo(destino_).fileName().right(4);
    return dividir_ ? g.base + u' ' + Temario::Sufijo(n) + extension : g.base + extension;
  }
  Parte* NuevaParte(Grupo& g) {
    Parte p;
    p.destino = Archivos::Resolver(NombreParte(g, static_cast<qsizetype>(g.partes.size())));
    p.archivo = std::make_unique<Archivos::ArchivoNuevo>();
    if (p.destino.error.isEmpty()) {
      const QByteArray carpeta = Archivos::CarpetaDe(p.destino.final);
      if (partes_.empty()) Archivos::QuitarRestos(carpeta);
      if (!p.archivo->Crear(carpeta, Archivos::Modo(p.destino.final))) Fallo(p);
    }
    g.partes.push_back(partes_.size());
    partes_.push_back(std::move(p));
    return &partes_.back();
  }
  // The piece handed over to be written to the part it is for, with esperar once it is.
  void Entregar(bool esperar) {
    aparte_.Entregar(partes_[activa_].archivo.get(), static_cast<qsizetype>(activa_), pieza_);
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
  std::vector<Grupo> grupos_;
  QHash<QString, size_t> porNombre_;  // the groups by their name in lower case
  size_t grupo_ = 0, activa_ = 0;     // the group last counted; the part the piece is for
  QByteArray pieza_;
  int error_ = 0;
  QString fallidoEn_;
};
