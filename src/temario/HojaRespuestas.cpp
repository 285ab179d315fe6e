// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/HojaRespuestas.h"

#include <QStringList>

namespace HojaRespuestas {

namespace {
// Works out every place on the sheet, in millimetres, from a few constants, and turns the
// description of a page into one line of text and back. The place functions keep no state and
// check no index, so callers must pass corners, columns, digits and questions in range. Texto and
// Leer must agree on the order and count of the fields.
constexpr double kMarca = 6;
// The student number: columns of ten boxes under the box where it is written.
constexpr double kDigitoX = 10, kDigitoPasoX = 7, kEscritaY = 49, kDigitoY = 56, kDigitoPasoY = 5.5;
// The questions: columns of rows.
constexpr double kPreguntaX = 12, kPreguntaPasoX = 58, kPreguntaY = 118, kPreguntaPasoY = 6.3;
constexpr double kLetraPaso = 7;
constexpr char kPrefijo[] = "ZORVAL-HOJA/1";
}  // namespace

// Corner 2 is both right and bottom: x 180 - 6 = 174, y 250 - 6 = 244.
QRectF Marca(int esquina) {
  const bool derecha = esquina == 1 || esquina == 2;
  const bool abajo = esquina >= 2;
  return {derecha ? kAncho - kMarca : 0, abajo ? kAlto - kMarca : 0, kMarca, kMarca};
}

QPointF CentroMarca(int esquina) { return Marca(esquina).center(); }

QRectF Simbolo() { return {138, 4, 28, 28}; }

QRectF CajaNombre() { return {kDigitoX, 34, 120, 9}; }

QRectF CasillaEscrita(int columna) { return {kDigitoX + columna * kDigitoPasoX, kEscritaY, kCasilla, kCasilla + 1}; }

QRectF CasillaDigito(int columna, int digito) {
  return {kDigitoX + columna * kDigitoPasoX, kDigitoY + digito * kDigitoPasoY, kCasilla, kCasilla};
}

// A column is filled downwards before the next: k = 25 is column 1, row 5, so x 70 and y 149.5.
QRectF NumeroPregunta(int k) {
  return {kPreguntaX + (k / kFilas) * kPreguntaPasoX, kPreguntaY + (k % kFilas) * kPreguntaPasoY, 10, kCasilla};
}

QRectF CasillaRespuesta(int k, int letra) {
  const QRectF n = NumeroPregunta(k);
  return {n.right() + 2 + letra * kLetraPaso, n.top(), kCasilla, kCasilla};
}

QString Codigo::Texto() const {
  return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
      .arg(QLatin1String(kPrefijo), examen, QString(modelo))
      .arg(pagina)
      .arg(paginas)
      .arg(primera)
      .arg(preguntas)
      .arg(digitos);
}

std::optional<Codigo> Codigo::Leer(const QString& texto) {
  const QStringList p = texto.split(QLatin1Char(' '));
  // Empty parts count too, so a doubled space, or one inside the exam id, makes more than eight
  // parts and is refused.
  if (p.size() != 8 || p[0] != QLatin1String(kPrefijo) || p[2].size() != 1) return std::nullopt;
  Codigo c;
  c.examen = p[1];
  c.modelo = p[2].at(0);
  bool ok[5];
  c.pagina = p[3].toInt(&ok[0]);
  c.paginas = p[4].toInt(&ok[1]);
  c.primera = p[5].toInt(&ok[2]);
  c.preguntas = p[6].toInt(&ok[3]);
  c.digitos = p[7].toInt(&ok[4]);
  for (const bool b : ok)
    if (!b) return std::nullopt;
  if (c.modelo < QLatin1Char('A') || c.modelo > QLatin1Char('Z') || c.pagina < 1 || c.pagina > c.paginas ||
      c.preguntas < 1 || c.preguntas > kPorPagina || c.primera < 1 || c.digitos < 1 || c.digitos > 10)
    return std::nullopt;
  return c;
}

}  // namespace HojaRespuestas
