#pragma once
#include <QString>

class QWidget;
class ModArchivos;

// The printout of a syllabus as a paper test.
class Impresion {
 public:
  Impresion(QWidget* principal, ModArchivos& mod) : principal_(principal), mod_(mod) {}

  void MenImp_Click();
  static QString PonerSalLinRetCar(const QString& a);

 private:
  QWidget* principal_;
  ModArchivos& mod_;
};
