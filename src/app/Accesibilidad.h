// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>
#include <QStringList>
#include <array>

#include "ui/Modo.h"

class CajaTexto;
class QLabel;

// What a screen reader announces for the main window's boxes: their names and descriptions
// follow the mode and the question shown; nothing visible changes. Each dialog names its own
// controls.
class Accesibilidad : public QObject {
  Q_OBJECT
 public:
  // The main window's question box, answer boxes from the top and instruction line; goes with
  // the window (padre).
  Accesibilidad(QObject* padre, CajaTexto* pregunta, const std::array<CajaTexto*, 3>& respuestas, QLabel* instruccion);

  void ModoCambiado(Modo modo);
  // A question is about to fill the boxes, its answers in screen order. While a screen reader
  // runs, the focus goes to the question box first, so the reader presents it afresh once it is
  // filled: its text, then the instruction and each answer after its key. Nobody else sees a
  // change.
  void AntesDePregunta(const QString& enunciado, const QStringList& respuestas);

 private:
  CajaTexto* TxbPe;
  std::array<CajaTexto*, 3> TxbRe;
  QLabel* LN;
};

// The names a listener hears for the main window's four boxes.
namespace NombresAccesibles {
QString Caja(int indice, bool editando);  // 0 the question, 1..3 the answer boxes from the top
// What the question box adds to its own text while questioning: the instruction, then each
// answer after the key that gives it; `enunciado` goes first when the box cannot show it on
// one line, as a reader speaks only the line at the caret.
QString Planteamiento(const QString& instruccion, const QString& enunciado, bool enunciadoCabe,
                      const QStringList& respuestas);
}  // namespace NombresAccesibles
