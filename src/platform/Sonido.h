#pragma once
#include <QString>

class Sonido {
 public:
  virtual ~Sonido() = default;
  // Stops what is playing.
  virtual void Parar() = 0;
  // Plays a wave file asynchronously; a missing file or device gives silence.
  virtual void Reproducir(const QString& ruta) = 0;
};
