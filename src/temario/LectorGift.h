// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT read as Moodle reads it: only multiple-choice questions of one right and two wrong
// answers fit a syllabus (missing-word ones too, their answers a blank in the question); every
// other one is refused with its line and why, or skipped with a word. Text in HTML or Markdown
// is kept as the plain text a student reads.
#include <vector>

#include "temario/LectorTexto.h"

namespace Gift {

class Importador : public Moodle::LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;
  // The next question straight as the record a syllabus holds, LongRegistro bytes at registro.
  bool Siguiente(char* registro);
  // The category of the question given last, as its "$CATEGORY:" line names it.
  const QString& Categoria() const { return categoria_; }

 private:
  // The question read into *p or as its record at registro (one of them given).
  bool Leer(Temario::Pregunta* p, char* registro);
  bool Bloque(qsizetype& linea);  // the next question's lines into bloque_, comments left out
  QByteArray bloque_;             // as UTF-8, whatever the file's encoding; its room kept
  struct Respuesta {
    bool correcta;
    QByteArrayView texto;
  };
  std::vector<Respuesta> respuestas_;
  QByteArray campos_[4], junto_, registro_;             // rooms kept from one question to the next
  qsizetype numConFormato_ = 0, lineaConFormato_ = 0;   // questions made plain from HTML or Markdown
  qsizetype numPenalizadas_ = 0, lineaPenalizada_ = 0;  // with a wrong answer that takes points off
  qsizetype numComentarios_ = 0;                        // feedback dropped
  QString categoria_, categoriaLuego_;                  // the one of the next question, and one named within its lines
  bool hayCategoriaLuego_ = false;
};

}  // namespace Gift
