// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Accesibilidad.h"

#include <QAccessible>
#include <QLabel>

#include "ui/CajaTexto.h"
#include "ui/Accesible.h"

namespace {
// The trimmed text is measured in the box's own font against the viewport less both document
// margins and 2 pixels: a margin of 4 takes 10 off the width.
bool CabeEnUnaLinea(const CajaTexto* caja, const QString& texto) {
  const QString t = texto.trimmed();
  // An inner break means several lines however short the text; breaks at the ends were trimmed and
  // do not count.
  if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) return false;
  const int margen = 2 * static_cast<int>(caja->document()->documentMargin()) + 2;
  return caja->fontMetrics().horizontalAdvance(t) <= caja->viewport()->width() - margen;
}

}  // namespace

namespace NombresAccesibles {
// `indice` must be 0 to 3, as nothing checks it. Box 1 is "Respuesta correcta" while editing but
// only "Respuesta 1" otherwise, so its name does not tell which answer is right.
QString Caja(int indice, bool editando) {
  static const char* const editar[] = {"Pregunta", "Respuesta correcta", "Respuesta falsa uno", "Respuesta falsa dos"};
  if (indice == 0 || editando) return QString::fromUtf8(editar[indice]);
  return QStringLiteral("Respuesta %1").arg(indice);
}

QString Planteamiento(const QString& instruccion, const QString& enunciado, bool enunciadoCabe,
                      const QStringList& respuestas) {
  QStringList partes;
  const QString e = enunciado.simplified();
  if (!enunciadoCabe && !e.isEmpty()) partes << e;
  partes << instruccion;
  for (int i = 0; i < respuestas.size(); ++i) {
    QString r = respuestas[i].simplified();
    // A blank answer is left out but keeps its key: with the second of three blank, F2 and F4
    // remain. This also keeps `back()` below off an empty string.
    if (r.isEmpty()) continue;
    if (!r.back().isPunct()) r += QLatin1Char('.');
    partes << QStringLiteral("F%1: ").arg(i + 2) + r;
  }
  return partes.join(QLatin1Char(' '));
}
}  // namespace NombresAccesibles

Accesibilidad::Accesibilidad(QObject* padre, CajaTexto* pregunta, const std::array<CajaTexto*, 3>& respuestas,
                             QLabel* instruccion)
    : QObject(padre), TxbPe(pregunta), TxbRe(respuestas), LN(instruccion) {}

// The instruction is read from the label here, so the label must already hold the new mode's text.
void Accesibilidad::ModoCambiado(Modo modo) {
  const bool editando = modo == Modo::Edicion;
  const QString instruccion = LN->text();
  if (editando) {
    PonerAccesible(TxbPe, NombresAccesibles::Caja(0, true), instruccion);
  } else {
    const QString enunciado = TxbPe->toPlainText();
    QStringList respuestas;
    for (const CajaTexto* c : TxbRe) respuestas << c->toPlainText();
    PonerAccesible(
        TxbPe, NombresAccesibles::Caja(0, false),
        NombresAccesibles::Planteamiento(instruccion, enunciado, CabeEnUnaLinea(TxbPe, enunciado), respuestas));
  }
  for (int i = 0; i < 3; ++i) {
    // The same `i + 2` as in Planteamiento: the top answer is F2 in both, so change them together.
    const QString tecla = editando ? QString() : QStringLiteral(" Se contesta con F%1.").arg(i + 2);
    PonerAccesible(TxbRe[i], NombresAccesibles::Caja(i + 1, editando), instruccion + tecla);
  }
}

void Accesibilidad::AntesDePregunta(const QString& enunciado, const QStringList& respuestas) {
  // The description is built from the arguments because the boxes do not hold the new question
  // yet. The answer boxes' own descriptions name only instruction and key, so they stay valid.
  PonerAccesible(TxbPe, NombresAccesibles::Caja(0, false),
                 NombresAccesibles::Planteamiento(LN->text(), enunciado, CabeEnUnaLinea(TxbPe, enunciado), respuestas));
  // The focus goes before the text: a reader that learnt of the box from its caret would speak
  // only the line there. Focused first, the box is read whole, with its new text.
  if (QAccessible::isActive() && TxbPe->isEnabled() && TxbPe->isVisible()) TxbPe->setFocus(Qt::OtherFocusReason);
}
