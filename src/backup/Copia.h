// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "platform/Puerto.h"

// Asks for a drive letter and a disk, then copies every syllabus or one chosen syllabus there off
// the window's thread, while the window stays painted and failures are told in boxes.
class QWidget;
class Temarios;
class Dialogos;
class Unidades;

// Backup of syllabi to drive A: or B:.
class Copia {
 public:
  Copia(QWidget* principal, Temarios& temarios, Puerto<Dialogos> dialogos, Puerto<Unidades> unidades)
      : principal_(principal), temarios_(temarios), dialogos_(dialogos), unidades_(unidades) {}

  void MenCopTot_Click();
  void MenCopPar_Click();

 private:
  QWidget* principal_;
  Temarios& temarios_;
  Puerto<Dialogos> dialogos_;
  Puerto<Unidades> unidades_;
};
