// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks of questions: the fields read from a file to import, as a syllabus can hold
// them, and the records of a syllabus file, for what the program would not have written.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "temario/Temario.h"

namespace Temario {

// Fields of one question checked as a syllabus can hold them: every character that does not
// fit named, the length, empty question or correct answer. Faults go to fallos (one line per
// kind); the texts in CR LF form.
void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n = 4);

struct Problema {
  qsizetype pregunta = 0;  // 0: the file as a whole
  int columna = 0;         // 1 to 4, 0: the whole question
  QString texto;
};

struct Revision {
  qsizetype preguntas = 0;
  qsizetype cola = 0;          // bytes after the last whole record
  QList<Problema> problemas;   // the first kMaxGuardados
  qsizetype numProblemas = 0;  // all of them
  QStringList avisos;          // worth knowing, not wrong
};

// What in a syllabus file the program would not have written, a record at a time.
class Revisor {
 public:
  void Registro(QByteArrayView registro, const qsizetype* largos = nullptr);  // the next record, LongRegistro bytes
  void RegistrosCero(qsizetype n);  // n records of zero bytes (a hole in the file)
  Revision Terminar(qsizetype cola);
  qsizetype Preguntas() const { return rev_.preguntas; }

 private:
  void Anadir(const Problema& p);
  Revision rev_;
  QList<Problema> cero_;  // what one record of zero bytes has, worked out once
  bool ceroHecho_ = false;
};
Revision Comprobar(QByteArrayView temario);

}  // namespace Temario
