// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "platform/Puerto.h"

// Declares the command handlers for editing syllabi; the window and the store are held by
// reference, so both must outlive this object.
class PantallaPrincipal;
class Temarios;
class Dialogos;

// Creating syllabi, adding and saving questions, deleting syllabi.
class Autoria {
 public:
  Autoria(PantallaPrincipal& pantalla, Temarios& temarios, Puerto<Dialogos> dialogos)
      : pantalla_(pantalla), temarios_(temarios), dialogos_(dialogos) {}

  void MenCT_Click();
  void MenAp_Click();
  void CmdGuaPre_Click();
  void MenEli_Click();
  // The verdict comes back through ok; being static, it reaches no window or store.
  static void ValidarNombre(const QString& nombre, bool& ok);

 private:
  PantallaPrincipal& pantalla_;
  Temarios& temarios_;
  Puerto<Dialogos> dialogos_;
};
