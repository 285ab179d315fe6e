#include "platform/SonidoQt.h"

#include <QFileInfo>
#include <QUrl>

void SonidoQt::Parar() {
  if (efecto_) efecto_->stop();
}

void SonidoQt::Reproducir(const QString& ruta) {
  Parar();
  if (!QFileInfo(ruta).isFile()) return;  // no default sound for a missing file
  // A fresh effect per sound: the new one replaces whatever is still playing.
  efecto_ = std::make_unique<QSoundEffect>();
  efecto_->setSource(QUrl::fromLocalFile(ruta));
  efecto_->setVolume(1.0f);
  efecto_->play();
}
