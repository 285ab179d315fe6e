#pragma once
#include "platform/Dialogos.h"

// Message boxes, input boxes and modal windows on the screen.
class DialogosQt : public Dialogos {
 public:
  int MsgBox(const QString& texto, int estilo) override;
  int MsgBoxConfirmar(const QString& texto, int estilo) override;
  // How long the keyboard must stay quiet, from the moment a confirmation appears, before it
  // takes a key.
  static constexpr int PausaTeclasMs = 500;
  QString InputBox(const QString& prompt, const QString& titulo) override;
  void Mostrar(QDialog& dialogo) override;

 private:
  int Caja(const QString& texto, int estilo, bool protegida);
};

// A CR alone is a line break in a message; Qt wants "\n".
QString SaltosParaPantalla(const QString& texto);
