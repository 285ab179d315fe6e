#pragma once
#include <QString>

#include "app/ContextosAyuda.h"
#include "ui/Modo.h"
#include "platform/Puerto.h"

class FrmPr;
class Temarios;
class Dialogos;
class VisorAyuda;
class QWidget;

// Help contents, keyword search, context help and the About box.
class Ayuda {
 public:
  Ayuda(FrmPr& frm, Temarios& temarios, Puerto<Dialogos> dialogos, Puerto<VisorAyuda> visor)
      : frm_(frm), mod_(temarios), dialogos_(dialogos), visor_(visor) {}

  void MenCon_Click();
  void MenBus_Click();
  void MenVer_Click();
  void MenSob_Click();
  void CmdHlp_Click();
  // F1 pressed on destino (a control, a window or a highlighted menu); true when handled.
  bool F1(QWidget* destino);
  // The topic of CmdHlp follows the main window's mode.
  void ModoCambiado(Modo modo);

 private:
  FrmPr& frm_;
  Temarios& mod_;
  Puerto<Dialogos> dialogos_;
  Puerto<VisorAyuda> visor_;
  int contextoBoton_ = Contexto::Reposo;
};
