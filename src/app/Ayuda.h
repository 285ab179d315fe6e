// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <vector>

#include "app/ContextosAyuda.h"
#include "app/Orden.h"
#include "ui/Modo.h"
#include "platform/Puerto.h"

class Temarios;
class Dialogos;
class VisorAyuda;
class QWidget;
class QPushButton;

// Help contents, keyword search, context help and the About box.
class Ayuda {
 public:
  // ventana: the main window, whose controls carry the topic numbers; archivoAyuda: the help
  // file as start-up registers it.
  Ayuda(QWidget& ventana, QPushButton& cmdHlp, const QString& archivoAyuda, Temarios& temarios,
        Puerto<Dialogos> dialogos, Puerto<VisorAyuda> visor)
      : ventana_(ventana), cmdHlp_(cmdHlp), archivoAyuda_(archivoAyuda), temarios_(temarios), dialogos_(dialogos),
        visor_(visor) {}

  // The help menu's commands, in the order the user sees them, each with its handler; the main
  // window makes them with its own (FrmPr::Ordenes).
  static const std::vector<Orden<Ayuda>>& Ordenes();

  void CmdHlp_Click();
  // F1 pressed on destino (a control, a window or a highlighted menu); true when handled.
  bool F1(QWidget* destino);
  // The topic of CmdHlp follows the main window's mode.
  void ModoCambiado(Modo modo);

 private:
  void MenCon_Click();
  void MenBus_Click();
  void MenVer_Click();
  void MenSob_Click();

  QWidget& ventana_;
  QPushButton& cmdHlp_;
  const QString& archivoAyuda_;
  Temarios& temarios_;
  Puerto<Dialogos> dialogos_;
  Puerto<VisorAyuda> visor_;
  int contextoBoton_ = Contexto::Reposo;
};
