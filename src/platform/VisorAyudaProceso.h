// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

#include "platform/VisorAyuda.h"

class Dialogos;
class QJsonObject;

// The help viewer as the program meets it: a program of its own, installed beside the program
// (never taken from the user's folder), which lives on after the program ends. A request goes to the viewer alive for this folder,
// or starts one with it; either way it returns at once, whatever state that viewer is in
// (busy, hung, stopped), and no second viewer starts while one lives. The viewer reports a
// missing or damaged help file in its own window; only a viewer that cannot be started is
// told here.
class VisorAyudaProceso : public VisorAyuda {
 public:
  // carpetaPrograma: the folder whose viewer this is; carpetaInstalada: where the viewer program is.
  VisorAyudaProceso(const QString& carpetaPrograma, const QString& carpetaInstalada, Dialogos& dialogos);
  void AbrirContenido(const QString& archivo) override;
  void AbrirBusqueda(const QString& archivo, const QString& palabra) override;
  void AbrirTema(const QString& archivo, int contexto) override;

 private:
  void Pedir(const QJsonObject& peticion, int reintentos);
  void Arrancar(const QJsonObject& peticion);
  QString carpeta_;
  QString instalada_;
  Dialogos& dialogos_;
  QObject vida_;  // the retries of this object's requests end with it
};
