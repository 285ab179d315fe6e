// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class Temarios;
struct SesionEstudio;
class QLabel;
class QPushButton;

// The chart of the last question session: wrong answers in red, right ones in green.
class FrmGRF : public QDialog {
  Q_OBJECT
 public:
  FrmGRF(const SesionEstudio& sesion, Temarios& temarios, QWidget* principal);

  // Places the controls from the window's outer size; the border is fixed, so it runs once.
  void DimensionesGRF();

 private:
  QLabel* EtiExp;
  QLabel* EtiErr;
  QLabel* EtiF;
  QLabel* EtiAci;
  QLabel* EtiA;
  QLabel* CuadroErr;
  QLabel* CuaTanPor;
  QLabel* CuadroAci;
  QPushButton* CmdCan;

  void Form_Load(QWidget* principal);
  // Once the texts are known: a control that the formulas put outside the window is kept inside.
  void MeterDentro();
  // What a screen reader says of the counts and bars.
  void NombrarParaLector();

  const SesionEstudio& sesion_;
  Temarios& temarios_;
};
