// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer sheet: where each thing is on it, the same for the module that draws it and for
// the one that reads it back from a scan, and what its code says. Millimetres, in a frame of
// kAncho × kAlto centred across the paper, kArriba from its top edge.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>

namespace HojaRespuestas {

inline constexpr double kAncho = 180;
inline constexpr double kAlto = 250;
inline constexpr double kArriba = 15;
// Questions a sheet page holds: kColumnas columns of kFilas.
inline constexpr int kFilas = 20;
inline constexpr int kColumnas = 3;
inline constexpr int kPorPagina = kFilas * kColumnas;
inline constexpr double kCasilla = 4.5;  // the side of a box

// The four corner marks (filled squares): top left, top right, bottom right, bottom left.
QRectF Marca(int esquina);
QPointF CentroMarca(int esquina);
// Where the code is: a square.
QRectF Simbolo();
QRectF CajaNombre();
// The box of digit d (0 to 9) of column c of the student number, and the box above the
// column where the digit is written.
QRectF CasillaDigito(int columna, int digito);
QRectF CasillaEscrita(int columna);
// The row of question k (from 0) of the page: its number's place and its boxes A, B, C.
QRectF NumeroPregunta(int k);
QRectF CasillaRespuesta(int k, int letra);

// What the code on a sheet page says: the exam, the model and the page, and how the page is
// laid out. Never the key.
struct Codigo {
  QString examen;  // the exam's id: 16 hexadecimal digits
  QChar modelo;    // 'A'…
  int pagina = 1;  // of paginas, from 1
  int paginas = 1;
  int primera = 1;    // the number of the page's first question
  int preguntas = 0;  // on this page
  int digitos = 4;
  QString Texto() const;
  static std::optional<Codigo> Leer(const QString& texto);
};

}  // namespace HojaRespuestas
