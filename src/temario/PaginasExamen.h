// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of zorval-temario examen: compact models of a syllabus, each with its own order of
// questions and answers, each page with a header, and one page with every model's key.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "formato/RegPregunta.h"

class SorteoSembrado;

namespace Examen {

inline constexpr int kMaxModelos = 26;
// Digits of the student number on the answer sheet.
inline constexpr int kDigitosPorOmision = 4;
inline constexpr int kMaxDigitos = 10;

// One model: the syllabus's questions in its order (indices from 0) and the place (1 to 3) of
// the right answer of each, in that order.
struct Modelo {
  std::vector<int> orden;
  std::vector<qint16> posiciones;
  QString Clave() const;  // "ABCA…": the right letter of each question, in the model's order
};
// A model drawn from sorteo: first its order (unless mismoOrden), then the places, drawn again
// while one letter carries more than half of the right answers.
Modelo Sortear(SorteoSembrado& sorteo, int preguntas, bool mismoOrden);

// The rows of question numero of a model: its statement wrapped after "N- ", then "A-", "B-"
// and "C-", the right answer at posicion; wrapped lines under their text. The blank padding of
// a field is not text: runs of blanks count as one, line breaks are kept.
QStringList FilasDePregunta(int numero, const RegPregunta& reg, qint16 posicion);
// texto cut into rows of at most ancho characters at blanks (a word longer than a row is cut),
// the first starting with primera, the rest with as many blanks.
QStringList Envolver(const QString& texto, const QString& primera, int ancho);

// The header of the first page of a model, the blank row under it included.
QStringList PrimeraCabecera(const QString& titulo, QChar modelo, int pagina, int paginas, double penalizacion);
// The header of each later page, the blank row under it included.
QStringList Cabecera(const QString& titulo, QChar modelo, int pagina, int paginas);

// Rows [desde, hasta) of question pregunta (its index in the model, from 0) on a page.
struct Tramo {
  int pregunta;
  int desde;
  int hasta;
};
// The questions of a model on pages, given how many rows each takes (the blank row after it
// included) and the rows the body of
// the first page and of the others hold: a question goes to the next page rather than be cut,
// unless it is taller than a page.
std::vector<std::vector<Tramo>> Paginar(const std::vector<int>& altos, int filas, int filasPrimera = -1);

// The keys of every model as a grid, model by question, on pages of filas rows.
QList<QStringList> PaginasDeClave(const QString& titulo, const std::vector<QString>& claves, int filas);

// "un acierto suma 1 punto, un fallo resta 0,5 y una pregunta en blanco no cuenta"
QString ReglaDePuntos(double penalizacion);

}  // namespace Examen
