#pragma once
#include <QString>

#include "app/ContextosAyuda.h"
#include "ui/Modo.h"

class FrmPr;
class ModArchivos;
class QWidget;

// Help contents, keyword search, context help and the About box.
class Ayuda {
 public:
  Ayuda(FrmPr& frm, ModArchivos& mod) : frm_(frm), mod_(mod) {}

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
  ModArchivos& mod_;
  int contextoBoton_ = Contexto::Reposo;
};
