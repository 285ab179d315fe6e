// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class Temarios;
class QLabel;
class QLineEdit;
class QPushButton;

// The name dialog of a new syllabus. Its result is left in Temario: the typed name, or ""
// when cancelled. Closed by its title bar it leaves Temario as it was.
class FrmImpBox : public QDialog {
  Q_OBJECT
 public:
  FrmImpBox(Temarios& temarios, QWidget* principal);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLabel* Etiq;
  QLineEdit* CuaT;
  QPushButton* CmdAcep;
  QPushButton* CmdCanc;

  void Form_Load();
  void CmdAcep_Click();
  void CmdCanc_Click();

  Temarios& temarios_;
  QWidget* principal_;
};
