// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QtGlobal>
#include <vector>

// The record of the last question session: the review and the chart read it.
struct SesionEstudio {
  QString Temario;               // syllabus of the last session; "" none yet
  qint16 NumPreguntas = 0;       // draws: one more than the questions answered
  qint16 NumFallos = 0;          // wrong answers
  std::vector<qint16> Falladas;  // the questions answered wrong, in that order

  // The k-th failure (1-based), 0 past the list.
  qint16 Fallada(int k) const {
    return k >= 1 && static_cast<std::size_t>(k) <= Falladas.size() ? Falladas[static_cast<std::size_t>(k - 1)] : 0;
  }
};

// The question on screen, and the place in a review.
struct PreguntaEnPantalla {
  qint16 NumPreg = 0;
  qint16 PosCorrecta = 0;  // 1..3, the box from the top that holds the right answer
  bool RepasoFalladas = false;
  qint16 IndFallada = 0;
};
