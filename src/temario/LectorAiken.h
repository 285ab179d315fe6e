// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Aiken read: a question, its lettered options, and "ANSWER:" with the right one's letter.
#include "temario/LectorTexto.h"

namespace Aiken {

class Importador : public Moodle::LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;

 private:
  QByteArray pendiente_;  // a line read ahead
  bool hayPendiente_ = false;
};

}  // namespace Aiken
