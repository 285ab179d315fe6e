#pragma once
#include <QSoundEffect>
#include <memory>

#include "platform/Sonido.h"

// Plays wave files through Qt Multimedia; silent where there is no audio device.
class SonidoQt : public Sonido {
 public:
  void Parar() override;
  void Reproducir(const QString& ruta) override;

 private:
  std::unique_ptr<QSoundEffect> efecto_;
};
