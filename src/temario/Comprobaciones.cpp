// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Comprobaciones.h"

#include <algorithm>
#include <iterator>

#include "temario/ReglasDeCampo.h"

namespace {

// Checks the four fields of questions and words what is wrong with them, in two separate ways.
// ComprobarCampos takes text, normalises it and tests it against the rows of kReglas. Revisor
// takes the records of a syllabus file, gathers their faults in rev_ as it goes, and hands over
// the result in Terminar, which also adds the leftover bytes and the warnings. Revisor stores a
// limited number of faults but counts them all.
QString Unicode(char32_t c) {
  return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString NombreControl(char32_t c) {
  switch (c) {
    case 0: return QStringLiteral("NUL");
    case 9: return QStringLiteral("tabulador");
    case 10: return QStringLiteral("salto de línea suelto");
    case 13: return QStringLiteral("retorno de carro suelto");
    default: return QStringLiteral("carácter de control");
  }
}

// Nothing but blanks and line breaks.
bool Vacio(const QString& t) {
  // An empty string counts as blank too, since all_of is true when there is nothing to test.
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

QString NombreByte(unsigned char b) { return NombreControl(b >= 0x80 ? 0x80 : b); }

// The faults of one field of a syllabus file, as the walk over it found them.
template <typename F>
void Problemas(const Temario::Campo& c, qsizetype pregunta, int columna, F&& anadir) {
  if (c.controles > 0) {
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(c.controles)
            .arg(c.controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(c.byte, 2, 16, QLatin1Char('0'))
            .arg(NombreByte(c.byte))
            .arg(c.primero + 1)});
  }
  // Control bytes, length and emptiness are tested independently, so one field can give several
  // problems.
  if (c.largo > LongMaxTexto)
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(c.largo).arg(LongMaxTexto)});
  // Only the first two columns, the question and the right answer, are told when empty.
  if (columna <= 2 && c.vacio)
    anadir(Temario::Problema{
        pregunta, columna,
        columna == 1 ? QStringLiteral("la pregunta está vacía") : QStringLiteral("la respuesta correcta está vacía")});
}

constexpr int kMaxNombrados = 30;  // characters named in one line; beyond, only counted

}  // namespace

namespace Temario {

// Rewrites the first n fields of p in place, so the caller gets back composed text with "\r\n"
// line breaks. Each fault is added to fallos with its column counted from 1. Characters are
// gathered per rule in a first pass and worded in a second, which gives at most one message for
// each rule and field.
void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n) {
  constexpr auto kFilas = std::size(kReglas);
  const ReglasEnBytes& bytes = LasReglasEnBytes();
  for (int k = 0; k < n; ++k) {
    QString& texto = p.campos[k];
    // Composed forms, so that an "e" followed by a combining accent is the "é" a syllabus holds.
    // Below U+0300 nothing composes, so most text needs no pass.
    if (std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() >= 0x300; }))
      texto = texto.normalized(QString::NormalizationForm_C);
    if (texto.contains(u'\r')) texto = TextoCajaACampo(texto);
    else if (texto.contains(u'\n')) texto.replace(u'\n', QStringLiteral("\r\n"));  // the same, in one pass
    // Each character a rule refuses, named by the first row of this column that refuses it.
    QList<char32_t> nombrados[kFilas];
    qsizetype mas[kFilas] = {};
    const QChar* d = texto.constData();
    for (qsizetype i = 0; i < texto.size(); ++i) {
      char32_t c = d[i].unicode();
      // c is still one UTF-16 unit here, so the index stays within 0xFFFF; surrogate pairs are
      // joined only after this test.
      if (bytes.byte[c] != 0) continue;  // most text: no rule refuses it
      // The units D83D and DE00 become U+1F600, and the extra step skips the second one. A
      // surrogate without its partner goes on alone and is tested as it is.
      if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && d[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(d[i].unicode(), d[i + 1].unicode());
        ++i;
      }
      // A whole "\r\n" is a line break and passes; a "\r" on its own goes on to the rules.
      if (c == u'\r' && i + 1 < texto.size() && d[i + 1] == u'\n') {
        ++i;
        continue;
      }
      for (size_t f = 0; f < kFilas; ++f) {
        // Bit k of columnas stands for field k, so a value of 3 applies the rule to the first two
        // fields only.
        if (!(kReglas[f].columnas & (1u << k)) || !Refusa(kReglas[f], c)) continue;
        if (!nombrados[f].contains(c)) {
          if (nombrados[f].size() < kMaxNombrados) nombrados[f] << c;
          else ++mas[f];
        }
        // The first row that refuses a character keeps it, so the order of kReglas decides which
        // message names it and it is not told twice.
        break;
      }
    }
    for (size_t f = 0; f < kFilas; ++f) {
      const Regla& r = kReglas[f];
      if (!(r.columnas & (1u << k))) continue;
      const QString texto8 = QString::fromUtf8(r.texto);
      switch (r.mira) {
        case Mira::Controles:
        case Mira::FueraDeLaPagina: {
          // Nothing gathered for this row means the field keeps the rule.
          if (nombrados[f].isEmpty()) break;
          QStringList nombres;
          for (char32_t c : nombrados[f])
            nombres << (r.mira == Mira::Controles
                            ? QStringLiteral("un %1 (%2)").arg(NombreControl(c), Unicode(c))
                            : QStringLiteral("«%1» (%2)").arg(QString::fromUcs4(&c, 1), Unicode(c)));
          const QString lista =
              nombres.join(QStringLiteral(", ")) + (mas[f] ? QStringLiteral(" y %1 más").arg(mas[f]) : QString());
          fallos << qMakePair(k + 1, texto8.arg(lista));
          break;
        }
        case Mira::Largo:
          // Counted in UTF-16 units: a line break counts as two, and so does a character beyond
          // U+FFFF.
          if (texto.size() > static_cast<qsizetype>(r.valor))
            fallos << qMakePair(k + 1, texto8.arg(texto.size()).arg(static_cast<qsizetype>(r.valor)));
          break;
        case Mira::Vacio:
          if (Vacio(texto)) fallos << qMakePair(k + 1, texto8);
          break;
        case Mira::Empieza:
          if (texto.startsWith(QString::fromUcs4(&r.valor, 1))) fallos << qMakePair(k + 1, texto8);
          break;
      }
    }
  }
}

void Revisor::Anadir(const Problema& p) {
  // The count goes up even when the problem is not stored, so numProblemas can be larger than the
  // list.
  if (rev_.numProblemas++ < kMaxGuardados) rev_.problemas << p;
}

void Revisor::Registro(QByteArrayView r) {
  Campo campos[4];
  // Only the pointer is handed on, not the length, so r must hold a whole record.
  RevisarRegistro(r.data(), campos);
  Registro(campos);
}

// Takes the question number from rev_.preguntas, which must therefore already count this record.
void Revisor::ConProblemas(const Campo campos[4]) {
  for (int c = 0; c < 4; ++c)
    if (campos[c].ConProblemas(c + 1))
      Problemas(campos[c], rev_.preguntas, c + 1, [this](const Problema& p) { Anadir(p); });
}

// Handles a run of n records made of zero bytes without walking each one. The faults of such a
// record are worked out once, kept in cero_ with question number 0, and stamped with the real
// number whenever they are told.
void Revisor::RegistrosCero(qsizetype n) {
  if (!ceroHecho_) {
    const QByteArray cero(LongCampo, '\0');
    for (int c = 0; c < 4; ++c) {
      Campo campo;
      RevisarCampo(cero.constData(), campo);
      Problemas(campo, 0, c + 1, [this](const Problema& p) { cero_ << p; });
    }
    ceroHecho_ = true;
  }
  // Told one by one while they are kept, then only counted.
  while (n > 0 && rev_.problemas.size() < kMaxGuardados) {
    ++rev_.preguntas;
    for (Problema p : cero_) {
      // p is a copy, so the template in cero_ keeps its 0 for the next record.
      p.pregunta = rev_.preguntas;
      Anadir(p);
    }
    --n;
  }
  rev_.preguntas += n;
  // Adds the faults of the records not told one by one: with 2 faults a record and 1000 records
  // left, 2000.
  rev_.numProblemas += n * cero_.size();
}

Revision Revisor::Terminar(qsizetype cola) {
  // Works on a copy, so the tail and the warnings do not get into rev_.
  Revision rev = rev_;
  rev.cola = cola;
  if (cola > 0) {
    const Problema p{0, 0,
                     QStringLiteral("tras la última pregunta completa quedan %1 bytes sueltos; ZORVAL no "
                                    "los lee y escribe encima la próxima pregunta que se añada")
                         .arg(cola)};
    // The old count is compared and then raised. When the list is full, the tail takes the place
    // of the last stored problem, and the total still counts both.
    if (rev.numProblemas++ < kMaxGuardados) rev.problemas << p;
    else rev.problemas.back() = p;  // the tail is always told
  }
  // A file with loose bytes but no whole question gets the tail's problem instead of this warning.
  if (rev.preguntas == 0 && cola == 0) rev.avisos << QStringLiteral("no tiene ninguna pregunta");
  if (rev.preguntas > MaxPreg)
    rev.avisos
        << QStringLiteral("tiene %1 preguntas: ZORVAL las pregunta todas, pero no deja añadir más").arg(rev.preguntas);
  return rev;
}

}  // namespace Temario
