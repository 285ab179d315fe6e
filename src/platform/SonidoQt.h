// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <future>
#include <memory>

#include "platform/Sonido.h"

// Plays wave files through the sound module beside the program (Qt Multimedia), loaded on
// first use; silent where the module, or an audio device, is missing.
class SonidoQt : public Sonido {
 public:
  // carpeta: where the module lies; the program's own folder unless told.
  explicit SonidoQt(QString carpeta = {});
  ~SonidoQt() override;
  void Preparar() override;
  void Parar() override;
  void Reproducir(const QString& ruta) override;

 private:
  using Crear = Sonido* (*)();
  Sonido* Modulo();

  QString carpeta_;
  std::future<Crear> cargando_;
  bool cargado_ = false;
  std::unique_ptr<Sonido> modulo_;
};
