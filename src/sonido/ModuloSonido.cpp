// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the program that plays sounds, in a module of its own: Qt Multimedia, PulseAudio
// and their codecs are loaded only when a question session begins, not at every start.
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <map>
#include <memory>

#include "platform/Sonido.h"
#include "platform/InterfazModuloSonido.h"

namespace {
// One effect per wave file, kept between answers: a fresh effect would load its file again and
// start a loading thread for every answer.
class SonidoMultimedia : public Sonido {
 public:
  void Parar() override {
    for (auto& [ruta, e] : efectos_) e->stop();
  }

  void Reproducir(const QString& ruta) override {
    Parar();
    if (!QFileInfo(ruta).isFile()) return;  // no default sound for a missing file
    std::unique_ptr<QSoundEffect>& e = efectos_[ruta];
    if (!e) {
      e = std::make_unique<QSoundEffect>();
      e->setSource(QUrl::fromLocalFile(ruta));
      e->setVolume(1.0f);
    }
    e->play();
  }

 private:
  std::map<QString, std::unique_ptr<QSoundEffect>> efectos_;
};
}  // namespace

extern "C" Q_DECL_EXPORT Sonido* ZORVAL_CREAR_SONIDO() { return new SonidoMultimedia; }
