// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT read as Moodle reads it: only multiple-choice questions of one right and two wrong
// answers fit a syllabus (missing-word ones too, their answers a blank in the question); every
// other one is refused with its line and why, or skipped with a word. Text in HTML or Markdown
// is kept as the plain text a student reads.
#include "temario/LectorTexto.h"

namespace Gift {

class Importador : public Moodle::LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;

 private:
  bool Bloque(QString& texto, qsizetype& linea);  // the next question's lines, comments left out
  QByteArray linea_;
  QString bloque_;                                     // the lines of the question being read, their room kept
  qsizetype numConFormato_ = 0, lineaConFormato_ = 0;  // questions made plain from HTML or Markdown
};

}  // namespace Gift
