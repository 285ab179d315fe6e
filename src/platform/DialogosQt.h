// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/Dialogos.h"

class QDialog;

// Message boxes, input boxes and modal windows on the screen.
class DialogosQt : public Dialogos {
 public:
  // Puts the program's frame on a box before it is shown; the frame is the widget kit's.
  using Marco = void (*)(QDialog*);
  explicit DialogosQt(Marco marco) : marco_(marco) {}
  int MsgBox(const QString& texto, int estilo) override;
  int MsgBoxConfirmar(const QString& texto, int estilo) override;
  // How long the keyboard must stay quiet, from the moment a confirmation appears, before it
  // takes a key.
  static constexpr int PausaTeclasMs = 500;
  QString InputBox(const QString& prompt, const QString& titulo) override;
  void Mostrar(QDialog& dialogo) override;

 private:
  int Caja(const QString& texto, int estilo, bool protegida);
  Marco marco_;
};
