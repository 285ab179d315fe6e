// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of zorval-temario examen: lettered models of a syllabus that differ only in the
// draw, each page with a header, and the key of every model after them.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace Examen {

inline constexpr int kMaxModelos = 26;
// Rows of the header on each page of a model, the blank row under it included.
inline constexpr int kFilasCabecera = 3;

// The header of page pagina (from 1) of paginas of the model with that letter.
QStringList Cabecera(const QString& temario, QChar modelo, int pagina, int paginas);

// Rows [desde, hasta) of question pregunta (from 0) on a page.
struct Tramo {
  int pregunta;
  int desde;
  int hasta;
};
// The questions of a model on pages of filas rows each, given how many rows each question
// takes: a question goes to the next page rather than be cut, unless it is taller than a page.
std::vector<std::vector<Tramo>> Paginar(const std::vector<int>& altos, int filas);

// The key of a model: its letter and, for each question, its number and the letter of its
// right answer (posiciones: 1 to 3, question by question), on pages of filas rows.
QList<QStringList> PaginasDeClave(const QString& temario, QChar modelo, const std::vector<qint16>& posiciones,
                                  int filas);

}  // namespace Examen
