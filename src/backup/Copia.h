#pragma once
#include <QString>

class QWidget;
class ModArchivos;

// Backup of syllabi to drive A: or B:.
class Copia {
 public:
  Copia(QWidget* principal, ModArchivos& mod) : principal_(principal), mod_(mod) {}

  void MenCopTot_Click();
  void MenCopPar_Click();

 private:
  QWidget* principal_;
  ModArchivos& mod_;
};
