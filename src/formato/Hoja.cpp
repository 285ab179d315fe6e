// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/Hoja.h"

namespace {
// Wraps the fields of a question, puts the number or letter in front, and splits the result into
// rows of paper. FilasDePregunta joins these steps in printing order, and AltoDePregunta counts
// its rows, so the height cannot drift from what is printed.
constexpr qint16 LongTrozo = 65;
constexpr qint16 ExtensionMaxima = 11;
constexpr QChar RetornoCarro(13);

// At most n characters of a from position pos (counted from 1); none past its end.
QString Medio(const QString& a, qint16 pos, qint16 n) {
  if (pos < 1 || pos > a.size()) return {};
  return a.mid(pos - 1, n);
}

bool AcabaEnBlanco(const QString& s) { return !s.isEmpty() && s.back() == QLatin1Char(' '); }
}  // namespace

namespace Hoja {

QString PonerSalLinRetCar(const QString& a) {
  qint16 P = 0;  // regular pieces taken after the first
  qint16 E = 0;  // characters taken beyond the regular pieces
  QString r = a.left(LongTrozo - 1);
  // Bounded by LongMaxTexto and not by the length of a, so CRs can also follow the end of a short
  // text.
  while ((P + 1) * LongTrozo + E <= LongMaxTexto) {
    ++P;
    // Carry on to the next blank, so a word is not cut, but never more than 11 characters.
    if (!AcabaEnBlanco(r)) {
      // With the first blank after position 64 at 68, this takes 65 to 68 and E becomes 4; the
      // next piece then starts at 65 + 4 = 69. Past the end Medio gives nothing, but E still
      // grows.
      for (qint16 tomados = 1; tomados <= ExtensionMaxima; ++tomados) {
        r += Medio(a, static_cast<qint16>(P * LongTrozo + E), 1);
        ++E;
        if (AcabaEnBlanco(r)) break;
      }
    }
    r += RetornoCarro;
    r += Medio(a, static_cast<qint16>(P * LongTrozo + E), LongTrozo);
  }
  return r;
}

QString LineaEnunciado(qint16 NumPreg, const RegPregunta& reg) {
  // The number goes in front after wrapping, so it widens the first row without moving any break.
  return QString::number(NumPreg) + QLatin1Char('-') + PonerSalLinRetCar(reg.Enunciado);
}

std::array<QString, 3> LineasRespuestas(const RegPregunta& reg, qint16 PosCorrecta) {
  const QString* lugares[3];
  switch (PosCorrecta) {
    case 1:
      lugares[0] = &reg.Correcta;
      lugares[1] = &reg.Falsa1;
      lugares[2] = &reg.Falsa2;
      break;
    case 2:
      lugares[0] = &reg.Falsa1;
      lugares[1] = &reg.Correcta;
      lugares[2] = &reg.Falsa2;
      break;
    // Any place other than 1 or 2 is treated as 3.
    default:
      lugares[0] = &reg.Falsa1;
      lugares[1] = &reg.Falsa2;
      lugares[2] = &reg.Correcta;
      break;
  }
  return {QStringLiteral("A-") + PonerSalLinRetCar(*lugares[0]), QStringLiteral("B-") + PonerSalLinRetCar(*lugares[1]),
          QStringLiteral("C-") + PonerSalLinRetCar(*lugares[2])};
}

QString LineaSeparador() { return QString(LongTrozo, QLatin1Char('-')) + RetornoCarro; }

QStringList LineasImpresas(const QString& texto) {
  QStringList lineas;
  QString actual;
  const qsizetype n = texto.size();
  // CR LF and LF CR each count as one break: "A", LF, CR, "B" gives two rows, not three.
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = texto.at(i);
    const bool siguienteCr = i + 1 < n && texto.at(i + 1) == QChar(13);
    const bool siguienteLf = i + 1 < n && texto.at(i + 1) == QChar(10);
    if (c == QChar(13)) {
      lineas.push_back(actual);
      actual.clear();
      if (siguienteLf) ++i;
    } else if (c == QChar(10)) {
      if (siguienteCr) continue;  // the CR that follows breaks the line
      lineas.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  // Added even when empty, so a text ending in CR yields a last blank row; the separator thus
  // takes two rows, the dashes and a blank one.
  lineas.push_back(actual);
  return lineas;
}

QStringList FilasDePregunta(qint16 NumPreg, const RegPregunta& reg, qint16 PosCorrecta) {
  QStringList filas = LineasImpresas(LineaEnunciado(NumPreg, reg));
  for (const QString& l : LineasRespuestas(reg, PosCorrecta)) filas += LineasImpresas(l);
  filas += LineasImpresas(LineaSeparador());
  return filas;
}

// Number and place can be fixed at 1, since neither changes how the fields wrap.
int AltoDePregunta(const RegPregunta& reg) { return static_cast<int>(FilasDePregunta(1, reg, 1).size()); }

}  // namespace Hoja
