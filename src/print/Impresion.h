#pragma once
#include <QString>

class FrmPr;
class ModArchivos;

// The printout of a syllabus as a paper test.
class Impresion {
 public:
  Impresion(FrmPr& frm, ModArchivos& mod) : frm_(frm), mod_(mod) {}

  void MenImp_Click();
  static QString PonerSalLinRetCar(const QString& a);

 private:
  FrmPr& frm_;
  ModArchivos& mod_;
};
