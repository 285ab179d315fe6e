// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every part of the command-line tool shares: a question's four texts, the record a
// syllabus file holds for it, what every reader of questions gives, and the folder's names.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "formato/RegPregunta.h"

namespace Csv {

// Where a fault was found: row (a record, counted from 1, as a spreadsheet numbers its rows)
// and column (counted from 1). Readers of lines give the line, column 0.
struct Fallo {
  qsizetype fila = 0;
  int columna = 0;
  QString texto;
};

// Fills up to n bytes at destino; 0 at the end of the input, -1 on a read error (errno set).
using Fuente = std::function<qsizetype(char* destino, qsizetype n)>;

// Valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): -1, or the offset of
// the first byte of the first bad sequence. soloAscii, if given: whether all before that was
// ASCII. Runs of ASCII are passed over sixteen bytes at a time. copia, if given (room for
// bytes.size()): the bytes before that copied there in the same pass.
qsizetype PrimerByteNoUtf8(QByteArrayView bytes, bool* soloAscii = nullptr, char* copia = nullptr);

}  // namespace Csv

namespace Temario {

// Faults and problems kept to be told; the rest are only counted.
inline constexpr qsizetype kMaxGuardados = 100;

// The four columns, in record order: pregunta, correcta, falsa uno, falsa dos.
const QStringList& Columnas();

// A question's four texts, in record order, without the blanks that pad a field.
struct Pregunta {
  QString campos[4];
  RegPregunta Registro() const;
};

// The record a question is, as RegPregunta writes it, added to destino.
void AnadirRegistro(QByteArray& destino, const Pregunta& p);

// What every reader of questions gives: the questions one at a time, the faults, the notes.
class LectorPreguntas {
 public:
  virtual ~LectorPreguntas() = default;
  // The next question; false at the end. A question with a fault is not given.
  virtual bool Siguiente(Pregunta& p) = 0;
  virtual int ErrorDeLectura() const = 0;  // errno of a failed read, else 0
  // Faults are placed by line of the file (fila is the line, columna 0), not by row and column.
  virtual bool PorLineas() const { return false; }
  // In the order of the input: the first kMaxGuardados, and how many in all.
  const QList<Csv::Fallo>& Fallos() const { return fallos_; }
  qsizetype NumFallos() const { return numFallos_; }
  const QStringList& Avisos() const { return avisos_; }  // worth telling, not wrong; the first kMaxGuardados
  qsizetype NumAvisos() const { return numAvisos_; }

 protected:
  void Fallo(const Csv::Fallo& f);
  void Avisar(const QString& a);
  qsizetype numAvisos_ = 0;
  QList<Csv::Fallo> fallos_;
  qsizetype numFallos_ = 0;
  QStringList avisos_;
};

struct Entrada {
  QString nombre;
  qint64 bytes = -1;  // -1: could not be read
};

// The syllabi of a folder as the program's chooser lists them: "*.pre" with any letter case,
// hidden files left out, in Spanish alphabetical order without regard to letter case.
QList<Entrada> Listar(const QString& carpeta);

// Names of the parts of a longer sheet: letters after the name, in an order the chooser keeps
// however many there are, and short: A to Y, ZA to ZY, then ZZAA to ZZAY, ZZBAA to ZZBYY...
// (seven letters for a hundred thousand parts). The n-th part, counted from 0.
QString Sufijo(qsizetype n);

// Whether the program's name dialog would accept this name (without ".pre"); else why not.
bool NombreAceptado(const QString& nombre, QString* porque);

}  // namespace Temario
