// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QListWidget>

class Temarios;
class Dialogos;
class QLabel;
class QPushButton;

// The list that chooses at once: Qt would make the first row current on focus.
class ListaArchivos : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;

 protected:
  void focusInEvent(QFocusEvent* e) override;
  // Ctrl with the arrows, Home, End or the page keys moves the current entry without
  // choosing it; Space chooses the current entry.
  void keyPressEvent(QKeyEvent* e) override;
  QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers mods) override;
};

// The chooser as every command uses it: Temario := "", a fresh chooser shown and discarded.
// False when the user cancelled (Temario still "").
bool ElegirTemario(Temarios& temarios, Dialogos& dialogos, QWidget* principal);

// The syllabus chooser. Choosing an entry sets Temario and closes it.
class FrmCuadroLista : public QDialog {
  Q_OBJECT
 public:
  FrmCuadroLista(Temarios& temarios, QWidget* principal);

 private:
  QLabel* Label1;
  ListaArchivos* CuadList;
  QPushButton* CmdCl;

  void Form_Load();
  void CuadList_Click();
  void CmdCl_Click();

  Temarios& temarios_;
  QWidget* principal_;
};
