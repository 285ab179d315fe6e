#pragma once
#include "platform/VisorAyuda.h"

class Dialogos;

// The help viewer as the program meets it: a program of its own in the program folder,
// which lives on after the program ends. A request goes to the viewer already open for this
// folder, or starts one with it; either way it returns at once. The viewer reports a missing
// or damaged help file in its own window; only a viewer that cannot be started is told here.
class VisorAyudaProceso : public VisorAyuda {
 public:
  VisorAyudaProceso(const QString& carpetaPrograma, Dialogos& dialogos);
  void AbrirContenido(const QString& archivo) override;
  void AbrirBusqueda(const QString& archivo, const QString& palabra) override;
  void AbrirTema(const QString& archivo, int contexto) override;

 private:
  void Pedir(const class QJsonObject& peticion);
  QString carpeta_;
  Dialogos& dialogos_;
};
