// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key of an exam as data, for corregir: written into the exam's PDF (its XMP metadata),
// so the teacher keeps one file. Lines of "name=value", the title in UTF-8.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace Examen {

struct Clave {
  QString examen;  // the id its sheets' codes name
  QString titulo;
  int digitos = 4;
  double penalizacion = 0.5;
  std::vector<QString> modelos;  // the right letters of each model, question by question

  QByteArray Datos() const;
  static std::optional<Clave> Leer(const QByteArray& datos);
  // The XMP packet of the PDF that holds it, and the key found in one.
  QByteArray Xmp() const;
  static std::optional<Clave> DesdeXmp(const QByteArray& xmp);
};

}  // namespace Examen

namespace Examen {

// A sheet marked against its model's key: respuestas a character a question ('A' to 'C', '-'
// blank, '*' doubtful, counted as blank); a wrong answer takes away penalizacion of a right
// one, and the mark, out of 10, is never below 0.
struct Puntos {
  int aciertos = 0, fallos = 0, blanco = 0;
  double nota = 0;
};
Puntos Puntuar(const QString& respuestas, const QString& clave, double penalizacion);

}  // namespace Examen
