#pragma once
// GIFT read: only multiple-choice questions of one right and two wrong answers fit a
// syllabus; every other one is refused with its line and why, or skipped with a word.
#include "temario/LectorTexto.h"

namespace Gift {

class Importador : public Moodle::LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;

 private:
  bool Bloque(QString& texto, qsizetype& linea);  // the next question's lines, comments left out
};

}  // namespace Gift
