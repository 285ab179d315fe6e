// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorAiken.h"

#include <QRegularExpression>
#include <algorithm>

namespace Aiken {

bool Importador::Siguiente(Temario::Pregunta& p) {
  // "A. uno", "A) uno" and "ANSWER: B" as Moodle's reader takes them; more leniently than it,
  // "A)uno", "a. uno", "ANSWER: B.", "ANSWER: B) dos" and "Answer: b" too.
  static const QRegularExpression kOpcion(QStringLiteral("^([A-Za-z])[.)]\\s*(.*)$"));
  static const QRegularExpression kOpcionSuelta(QStringLiteral("^[A-Za-z][.)]\\s"));
  static const QRegularExpression kRespuesta(QStringLiteral("^answer:"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kLetra(QStringLiteral("^answer:\\s*([a-z])(?![a-z0-9])"),
                                         QRegularExpression::CaseInsensitiveOption);
  for (;;) {
    // The question: the next line that is not blank.
    QByteArray l;
    if (hayPendiente_) {
      l = pendiente_;
      hayPendiente_ = false;
    } else if (!lineas_.Siguiente(l)) {
      break;
    }
    QString pregunta = Decodificar(l).trimmed();
    if (pregunta.isEmpty()) continue;
    const qsizetype linea = lineas_.Numero();
    if (kOpcionSuelta.match(pregunta).hasMatch() || kRespuesta.match(pregunta).hasMatch()) {
      NoCabe(linea, QStringLiteral("es una opción o una respuesta sin pregunta"));
      continue;
    }
    QList<QPair<QChar, QString>> opciones;
    QString porque;
    QChar respuesta;
    bool cerrada = false;
    while (lineas_.Siguiente(l)) {
      const QString t = Decodificar(l).trimmed();
      if (t.isEmpty()) continue;
      if (kRespuesta.match(t).hasMatch()) {
        // The question ends here, whatever follows: an odd line never takes the next one.
        cerrada = true;
        const QRegularExpressionMatch r = kLetra.match(t);
        if (r.hasMatch()) respuesta = r.captured(1)[0].toUpper();
        else porque = QStringLiteral("su línea «%1» no da la letra de una opción").arg(t.left(40));
        break;
      }
      const QRegularExpressionMatch o = kOpcion.match(t);
      if (!o.hasMatch()) {
        pendiente_ = l;
        hayPendiente_ = true;
        break;
      }
      const QChar letra = o.captured(1)[0].toUpper();
      if (porque.isEmpty() &&
          std::any_of(opciones.begin(), opciones.end(), [&](const auto& x) { return x.first == letra; }))
        porque = QStringLiteral("repite la opción %1").arg(letra);
      opciones << qMakePair(letra, o.captured(2));
    }
    if (!cerrada) porque = QStringLiteral("no tiene línea «ANSWER:» tras sus opciones");
    else if (porque.isEmpty() && opciones.size() != 3)
      porque = QStringLiteral("tiene %1; ZORVAL guarda tres: una correcta y dos falsas")
                   .arg(opciones.size() == 1 ? QStringLiteral("1 opción")
                                             : QStringLiteral("%1 opciones").arg(opciones.size()));
    // Moodle takes the answer's letter for a place (B, the second option), not for a label:
    // options lettered out of order, or with a gap, would give another right answer there.
    for (qsizetype k = 0; porque.isEmpty() && k < opciones.size(); ++k)
      if (opciones[k].first != QChar(static_cast<char16_t>(u'A' + k)))
        porque = QStringLiteral("sus opciones no van por orden (A, B, C): Moodle toma la letra de la respuesta "
                                "por su lugar, y la %1 sería otra")
                     .arg(respuesta);
    const auto correcta =
        std::find_if(opciones.begin(), opciones.end(), [&](const auto& x) { return x.first == respuesta; });
    if (porque.isEmpty() && correcta == opciones.end())
      porque = QStringLiteral("su respuesta, %1, no es ninguna de sus opciones").arg(respuesta);
    if (!porque.isEmpty()) {
      NoCabe(linea, porque);
      continue;
    }
    Temario::Pregunta r;
    r.campos[0] = pregunta;
    int k = 2;
    for (auto it = opciones.begin(); it != opciones.end(); ++it)
      (it == correcta ? r.campos[1] : r.campos[k++]) = it->second;
    if (!Cabe(r, linea)) continue;
    p = r;
    return true;
  }
  AvisarCodificacion();
  return false;
}

}  // namespace Aiken
