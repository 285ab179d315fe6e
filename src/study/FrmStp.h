// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The end box of a session or a review.
class FrmStp : public QDialog {
  Q_OBJECT
 public:
  explicit FrmStp(QWidget* principal);

 private:
  QLabel* CuaStp;
  QLabel* Etique;
  QPushButton* CmdCel;

  void Form_Load(QWidget* principal);
};
