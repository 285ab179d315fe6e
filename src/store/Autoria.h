#pragma once
#include <QString>

class FrmPr;
class ModArchivos;

// Creating syllabi, adding and saving questions, deleting syllabi.
class Autoria {
 public:
  Autoria(FrmPr& frm, ModArchivos& mod) : frm_(frm), mod_(mod) {}

  void MenCT_Click();
  void MenAp_Click();
  void CmdGuaPre_Click();
  void MenEli_Click();
  static void ValidarNombre(const QString& nombre, bool& ok);

 private:
  FrmPr& frm_;
  ModArchivos& mod_;
};
