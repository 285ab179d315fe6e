#pragma once
#include <QJsonObject>
#include <QLocalServer>
#include <QLockFile>
#include <memory>

#include "platform/VisorAyudaQt.h"

// The viewer program's side of the help channel: the first viewer of a program folder listens
// for the requests of every later one, and shows each in its one window. It ends when the
// user closes that window.
class ServidorAyuda : public QObject {
 public:
  explicit ServidorAyuda(const QString& carpetaPrograma);
  // Becomes the viewer of its program folder and shows the request; false when a viewer
  // already open took the request instead, and this process has nothing left to do.
  bool Iniciar(const QJsonObject& peticion);
  void Atender(const QJsonObject& peticion);
  VisorAyudaQt& Visor() { return visor_; }

 private:
  void Conexion();
  QString ruta_;
  VisorAyudaQt visor_;
  QLocalServer servidor_;
};
