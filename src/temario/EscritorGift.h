// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT written: each record of a syllabus as a multiple-choice question Moodle reads back
// to the same texts, in a category of the syllabus's name.
#include <QByteArray>
#include <QString>

#include "temario/Comprobaciones.h"

namespace Gift {

// A text as GIFT writes it: each reserved character after a backslash, a line break as "\n".
QString Escapar(const QString& texto);
// The line that puts what follows in a category of the course's bank named nombre.
QByteArray Categoria(const QString& nombre);

// The records of one syllabus as GIFT questions (UTF-8), each titled so that a teacher finds
// it in the bank: "nombre numero: the start of the question", the number with cifras digits.
class Escritor {
 public:
  explicit Escritor(const QString& nombre = {}, int cifras = 1);
  // The most one question takes, and room for what the writer puts past its end.
  qsizetype Maximo() const;
  // One record written at o (room for Maximo() bytes), each field checked into campos in the
  // same walk; gives the end of the question.
  char* Registro(char* o, const char* registro, qsizetype numero, Temario::Campo campos[4]);

 private:
  QByteArray prefijo_;  // "nombre ", escaped
  int cifras_;
  qsizetype ultimo_ = 0;  // the number written last, and its digits
  char cifrasDe_[24];
  int nc_ = 0;
};

}  // namespace Gift
