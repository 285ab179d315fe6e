#pragma once
#include "platform/Dialogos.h"

// Message boxes, input boxes and modal windows on the screen.
class DialogosQt : public Dialogos {
 public:
  int MsgBox(const QString& texto, int estilo) override;
  QString InputBox(const QString& prompt, const QString& titulo) override;
  void Mostrar(QDialog& dialogo) override;
};

// A CR alone is a line break in a message; Qt wants "\n".
QString SaltosParaPantalla(const QString& texto);
