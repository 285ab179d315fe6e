// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks of questions: the fields read from a file to import, as a syllabus can hold
// them, and the records of a syllabus file, for what the program would not have written.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

#include "formato/Windows1252.h"
#include "temario/Temario.h"

namespace Temario {

// Fields of one question checked by the field rules (ReglasDeCampo.h), each told once per
// field with every character it refuses named; the texts left in composed form, CR LF. Faults
// go to fallos, a line per rule.
void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n = 4);

// What the check finds in one field of a record, worked out in the one walk over its bytes
// that also writes it out.
struct Campo {
  qsizetype largo = 0;      // without the blanks that pad it
  qsizetype controles = 0;  // bytes the program does not write
  qsizetype primero = -1;   // where the first of them is
  unsigned char byte = 0;   // and what it is
  bool vacio = true;        // nothing but blanks and CR LF
  // Whether that is something the program would not have written, in this column (1 to 4).
  bool ConProblemas(int columna) const { return controles > 0 || largo > LongMaxTexto || (columna <= 2 && vacio); }
};

// What a writer writes for each byte that needs a look: the length, then the bytes (at most
// three). A CR before an LF is left out whatever the table says: the LF is the line break.
using TablaBytes = std::array<std::array<char, 4>, 256>;
enum class Forma { Csv, Gift };

// One field (LongCampo bytes at p) walked once: checked into c. The walks are the byte
// kernel's (Nucleo.cpp).
void RevisarCampo(const char* p, Campo& c);
// The four fields of a record (LongRegistro bytes), each walked as RevisarCampo walks it.
void RevisarRegistro(const char* registro, Campo campos[4]);
// The same walk, the field also written at o as the writer of forma writes it, its padding
// left out: the bytes the writer looks at by the table, the rest as they are. o has room for
// 3 * LongCampo + 32 bytes; gives the end of what was written.
char* EscribirCampo(const char* p, Campo& c, Forma forma, const TablaBytes& tabla, char* o);
// A writer's own text between fields, short enough to be copied at once.
struct Marco {
  Marco() = default;
  explicit Marco(QByteArrayView t);  // its first sixteen bytes
  char texto[16] = {};
  qsizetype largo = 0;
};
// Fields desde to 3 of a record walked as EscribirCampo walks each, in one call: *antes[c]
// written before field c, despues after the last. o has room for each marco, three bytes for
// each byte of the fields, and 48 more.
char* EscribirCampos(const char* registro, int desde, Campo campos[4], Forma forma, const TablaBytes& tabla,
                     const Marco* const antes[4], const Marco& despues, char* o);
// The first n bytes at p (readable up to a multiple of 32, and n at most 568) written as that
// writer writes them, blanks and all, with no check.
char* EscribirTexto(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla, char* o);
// How many bytes EscribirTexto would write for them, when no CR or LF is among them: where
// the text written of a field stands after its first n bytes.
qsizetype LargoEscrito(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla);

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
  void Registro(QByteArrayView registro);  // the next record, LongRegistro bytes
  // The next record, its fields already walked.
  void Registro(const Campo campos[4]) {
    ++rev_.preguntas;
    if (ConProblemasAlguno(campos)) ConProblemas(campos);
  }
  // Whether the record's fields hold something to tell.
  static bool ConProblemasAlguno(const Campo campos[4]) {
    return campos[0].ConProblemas(1) || campos[1].ConProblemas(2) || campos[2].ConProblemas(3) ||
           campos[3].ConProblemas(4);
  }
  void Contar(qsizetype n) { rev_.preguntas += n; }  // n records with nothing to tell
  void RegistrosCero(qsizetype n);                   // n records of zero bytes (a hole in the file)
  Revision Terminar(qsizetype cola);
  qsizetype Preguntas() const { return rev_.preguntas; }

 private:
  void Anadir(const Problema& p);
  void ConProblemas(const Campo campos[4]);  // told, the record counted already
  Revision rev_;
  QList<Problema> cero_;  // what one record of zero bytes has, worked out once
  bool ceroHecho_ = false;
};

}  // namespace Temario
