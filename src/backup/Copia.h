#pragma once
#include <QString>

class FrmPr;
class ModArchivos;

// Backup of syllabi to drive A: or B:.
class Copia {
 public:
  Copia(FrmPr& frm, ModArchivos& mod) : frm_(frm), mod_(mod) {}

  void MenCopTot_Click();
  void MenCopPar_Click();

 private:
  FrmPr& frm_;
  ModArchivos& mod_;
};
