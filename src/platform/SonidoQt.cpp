// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SonidoQt.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>

#include "platform/InterfazModuloSonido.h"

namespace {
// Opens the module and finds its one function; nothing when it is missing or broken.
Sonido* (*AbrirModulo(const QByteArray& ruta))() {
  void* h = ::dlopen(ruta.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  // Never closed: Qt Multimedia keeps threads and objects of its own until the program ends.
  return reinterpret_cast<Sonido* (*)()>(::dlsym(h, ZORVAL_CREAR_SONIDO_NOMBRE));
}
}  // namespace

SonidoQt::SonidoQt(QString carpeta) : carpeta_(std::move(carpeta)) {}

SonidoQt::~SonidoQt() {
  // A load still under way must end before this object does.
  if (cargando_.valid()) cargando_.wait();
}

void SonidoQt::Preparar() {
  if (cargado_ || cargando_.valid()) return;
  const QString carpeta = carpeta_.isEmpty() ? QCoreApplication::applicationDirPath() : carpeta_;
  const QByteArray ruta = QFile::encodeName(carpeta + QStringLiteral("/" ZORVAL_MODULO_SONIDO));
  // Off the window's thread: loading the libraries takes a few tens of milliseconds.
  cargando_ = std::async(std::launch::async, [ruta] { return AbrirModulo(ruta); });
}

Sonido* SonidoQt::Modulo() {
  if (!cargado_) {
    Preparar();
    const Crear crear = cargando_.get();
    cargado_ = true;
    // The sound's objects belong to the window's thread, so they are made here.
    if (crear) modulo_.reset(crear());
  }
  return modulo_.get();
}

void SonidoQt::Parar() {
  // Nothing can be playing before the first sound.
  if (modulo_) modulo_->Parar();
}

void SonidoQt::Reproducir(const QString& ruta) {
  if (Sonido* s = Modulo()) s->Reproducir(ruta);
}
