// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class Sonido {
 public:
  virtual ~Sonido() = default;
  // Sounds will be asked for soon: a part that is slow to start may start now.
  virtual void Preparar() {}
  // Stops what is playing.
  virtual void Parar() = 0;
  // Plays a wave file asynchronously; a missing file or device gives silence.
  virtual void Reproducir(const QString& ruta) = 0;
};
