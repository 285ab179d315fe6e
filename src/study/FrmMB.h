// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The verdict box shown after every answer.
class FrmMB : public QDialog {
  Q_OBJECT
 public:
  // ErrOAci: catalogue text of the verdict (4 right, 5 wrong); NuPre: the box that held the right answer.
  FrmMB(QWidget* principal, qint16 ErrOAci, qint16 NuPre = 0);

 private:
  qint16 ErrOAci;
  qint16 NuPre;
  QLabel* EtiEA;
  QLabel* Picture1;
  QPushButton* CmdCC;

  void Form_Load(QWidget* principal);
};
