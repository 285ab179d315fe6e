// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "platform/Puerto.h"

class QWidget;
class Temarios;
class Dialogos;
class Impresora;

// The printout of a syllabus as a paper test.
class Impresion {
 public:
  Impresion(QWidget* principal, Temarios& temarios, Puerto<Dialogos> dialogos, Puerto<Impresora> impresora)
      : principal_(principal), temarios_(temarios), dialogos_(dialogos), impresora_(impresora) {}

  void MenImp_Click();
  static QString PonerSalLinRetCar(const QString& a);

 private:
  QWidget* principal_;
  Temarios& temarios_;
  Puerto<Dialogos> dialogos_;
  Puerto<Impresora> impresora_;
};
