// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests, the fuzzers and the benches check the tool against: whole inputs and
// outputs in memory, through the same readers and writers the orders use. No program links it.
#include <QByteArray>
#include <QList>
#include <QString>

#include "temario/Comprobaciones.h"
#include "temario/LectorCsv.h"
#include "temario/Temario.h"

namespace Csv {

// A reader's input from bytes in memory.
Fuente DesdeMemoria(QByteArrayView datos);

}  // namespace Csv

namespace Temario {

// The file a syllabus is: its records one after another, each as RegPregunta writes it.
QByteArray ABytes(const QList<Pregunta>& preguntas);

// The faults and questions of a whole CSV in memory, for tests and the fuzzer.
struct Importacion {
  QList<Pregunta> preguntas;
  QList<Csv::Fallo> fallos;
  QStringList avisos;
  char separador = ',';
  bool cabecera = false;
};
Importacion DesdeCsv(QByteArrayView csv, char separador = 0);
Importacion DesdeCsv(QByteArrayView csv, const OpcionesCsv& opciones);

// One record of a syllabus file as a CSV row, added to destino.
void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador);
// The whole records of a syllabus file as CSV; a stray tail is left out.
QByteArray ACsv(QByteArrayView temario, char separador = ',');

// What comprobar says of a whole syllabus file.
Revision Comprobar(QByteArrayView temario);

}  // namespace Temario

namespace Gift {

// One record as a GIFT question, added to destino.
void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero, const QString& nombre = {},
                   int cifras = 1);

}  // namespace Gift
