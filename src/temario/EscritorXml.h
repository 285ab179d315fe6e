// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moodle XML written: a syllabus as a question bank's category of its name, each record a
// multiple-choice question of one answer (100) among three shuffled, every text plain_text so
// that Moodle shows exactly what the syllabus holds; read back to the same records.
#include <QByteArray>
#include <QString>

#include "temario/Comprobaciones.h"

namespace Xml {

// What goes before the questions: the declaration, <quiz> and the category named nombre.
QByteArray Cabecera(const QString& nombre);
// What goes after them.
QByteArray Pie();

class Escritor {
 public:
  // Each question named "nombre numero: the start of the question", the number with cifras digits.
  explicit Escritor(const QString& nombre = {}, int cifras = 1);
  qsizetype Maximo() const;  // the most one question takes
  // One record written at o (room for Maximo() bytes), each field checked into campos; gives
  // the end of the question.
  char* Registro(char* o, const char* registro, qsizetype numero, Temario::Campo campos[4]);

 private:
  QByteArray prefijo_;  // "<name><text>nombre ", escaped
  int cifras_;
};

}  // namespace Xml
