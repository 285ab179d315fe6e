// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a syllabus printed as a paper test: the program's printout and the syllabus
// tool's exam both make them here, so a model of an exam is the printout row for row.
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <array>

#include "formato/RegPregunta.h"

namespace Hoja {

// The page both print on: Liberation Mono at 10 point, 12 characters and 6 rows an inch,
// margins of 20 mm on the left and 15 mm elsewhere.
inline constexpr char kLetra[] = "Liberation Mono";
inline constexpr double kPuntosLetra = 10;
inline constexpr double kFilasPorPulgada = 6;
// Widest row: "32767-" and a first piece of 64 characters and 11 more up to a blank.
inline constexpr int kColumnas = 6 + 75;
inline const QMarginsF kMargenesMm(20, 15, 15, 15);

// A field cut into pieces of about 65 characters, a CR between each two.
QString PonerSalLinRetCar(const QString& a);

// The line printed for the question: its number, "-" and the statement wrapped.
QString LineaEnunciado(qint16 NumPreg, const RegPregunta& reg);
// The lines "A-", "B-" and "C-": the right answer at its drawn place (1 to 3), the wrong
// ones in the other two in their stored order.
std::array<QString, 3> LineasRespuestas(const RegPregunta& reg, qint16 PosCorrecta);
// The dashed line after each question, with its own CR.
QString LineaSeparador();

// The rows on paper of a printed line: every CR starts a new row, and an LF beside it starts
// no second one (a lone LF starts one too).
QStringList LineasImpresas(const QString& texto);

// Every row of one printed question, as the printout puts it on paper.
QStringList FilasDePregunta(qint16 NumPreg, const RegPregunta& reg, qint16 PosCorrecta);
// How many rows that is: the same for every place of the right answer.
int AltoDePregunta(const RegPregunta& reg);

}  // namespace Hoja
