// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QJsonObject>
#include <QLocalServer>

#include "visor/VisorAyudaQt.h"

// The viewer program's side of the help channel: the first viewer of a program folder holds
// its lock for as long as it lives and listens for the requests of the program and of every
// later viewer, and shows each in its one window. It ends when the user closes that window.
class ServidorAyuda : public QObject {
 public:
  explicit ServidorAyuda(const QString& carpetaPrograma);
  ~ServidorAyuda() override;
  // Becomes the viewer of its program folder and shows the request; false when a viewer
  // already alive was handed the request instead, and this process has nothing left to do.
  bool Iniciar(const QJsonObject& peticion);
  void Atender(const QJsonObject& peticion);
  VisorAyudaQt& Visor() { return visor_; }

 private:
  bool TomarVida();
  void Conexion();
  QString ruta_;
  int vida_ = -1;  // the lock held while this viewer lives
  VisorAyudaQt visor_;
  QLocalServer servidor_;
};
