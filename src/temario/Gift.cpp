/*
 * Turns GIFT and Aiken text into syllabus questions, and records back into GIFT. Bytes go through
 * LectorLineas, which cuts lines, then LectorTexto::Decodificar, and then the Siguiente of each
 * importer, which loops until a question fits or the input ends. What does not fit goes to NoCabe
 * with its starting line, and reading goes on with the next question. Escapar and Desescapar
 * mirror each other, so a change to the escapes of one needs the same in the other.
 */
#include "temario/Gift.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "formato/Windows1252.h"

namespace {
constexpr qsizetype kTrozo = 1 << 16;
constexpr qsizetype kMaxBloque = 1 << 20;  // far beyond any question a syllabus can hold
// Shared by Escapar and Desescapar. The backslash has to be among them: without it, a text holding
// a backslash and an "n" would come back as a line break.
const QString kReservados = QStringLiteral("~=#{}:\\");

// The position of the first c at or after desde that no backslash escapes, or -1.
qsizetype SinEscapar(const QString& t, QChar c, qsizetype desde = 0) {
  for (qsizetype i = desde; i < t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (t[i] == c) return i;
  }
  return -1;
}
// The same search for a mark of several characters. In "::a\::b::" from 2, the backslash at 3
// hides the colon at 4, the lone colon at 5 does not match, and the result is 7.
qsizetype SinEscapar(const QString& t, QStringView s, qsizetype desde = 0) {
  for (qsizetype i = desde; i + s.size() <= t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (QStringView(t).mid(i, s.size()) == s) return i;
  }
  return -1;
}

// Escapes undone; "\n" is a line break, and the lines of the file join with a blank.
QString Desescapar(const QString& escapado) {
  const QString t = escapado.trimmed();  // the blanks of the file only: an escaped line break stays
  QString r;
  r.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'\n') {
      r += u' ';
    } else if (c == u'\\' && i + 1 < t.size()) {
      const QChar d = t[++i];
      // An unknown escape keeps its backslash: "a\=b\q" becomes "a=b\q". A backslash that ends the
      // text is kept too.
      if (d == u'n') r += u'\n';
      else if (kReservados.contains(d) || d == u'%') r += d;
      else r += c, r += d;
    } else {
      r += c;
    }
  }
  return r;
}
}  // namespace

namespace Gift {

bool LectorLineas::Siguiente(QByteArray& linea) {
  for (;;) {
    const qsizetype fin = buf_.indexOf('\n', pos_);
    // A last line without a line feed still counts as a line, while a line feed at the very end
    // does not open an empty one.
    if (fin >= 0 || (agotada_ && pos_ < buf_.size())) {
      const qsizetype hasta = fin >= 0 ? fin : buf_.size();
      linea = buf_.mid(pos_, hasta - pos_);
      if (linea.endsWith('\r')) linea.chop(1);
      pos_ = fin >= 0 ? fin + 1 : buf_.size();
      ++numero_;
      return true;
    }
    if (agotada_) return false;
    buf_.remove(0, pos_);
    pos_ = 0;
    // The given lines were removed just above, so the size measured here is that of one unfinished
    // line. What follows its line feed goes back into buf_ as the start of the next line, and the
    // cut line still takes one number.
    if (buf_.size() > kMaxBloque) {  // one endless line: kept in part, the rest dropped
      linea = buf_.left(kMaxBloque);
      buf_.clear();
      while (!agotada_) {
        char trozo[kTrozo];
        const qsizetype r = fuente_(trozo, kTrozo);
        if (r <= 0) {
          if (r < 0) errno_ = errno ? errno : EIO;
          agotada_ = true;
          break;
        }
        const char* nl = static_cast<const char*>(std::memchr(trozo, '\n', static_cast<size_t>(r)));
        if (nl) {
          buf_.append(nl + 1, r - (nl - trozo) - 1);
          break;
        }
      }
      ++numero_;
      return true;
    }
    const qsizetype antes = buf_.size();
    buf_.resize(antes + kTrozo);
    errno = 0;
    const qsizetype r = fuente_(buf_.data() + antes, kTrozo);
    // Shrinks to what was really read; otherwise the unfilled tail would be searched as text. An
    // error (-1) counts as no bytes.
    buf_.resize(antes + std::max<qsizetype>(r, 0));
    if (r <= 0) {
      if (r < 0) errno_ = errno ? errno : EIO;
      agotada_ = true;
    }
  }
}

// Decided line by line: one bad line is read as Windows-1252 while the valid ones around it stay
// UTF-8. The flag is kept for the notice given at the end.
QString LectorTexto::Decodificar(const QByteArray& linea) {
  if (Csv::PrimerByteNoUtf8(linea) < 0) return QString::fromUtf8(linea);
  windows1252_ = true;
  return Windows1252::Decodificar(linea);
}

// Called once the input has run out, when it is known whether any line needed the fallback. The
// notice goes ahead of those on single questions, and clearing the flag keeps a further call from
// repeating it.
void LectorTexto::AvisarCodificacion() {
  if (windows1252_) avisos_.prepend(QStringLiteral("no es UTF-8: se ha leído como Windows-1252"));
  windows1252_ = false;
}

void LectorTexto::NoCabe(qsizetype linea, const QString& porque) {
  // Both ways the callers go on to the next question, so one run tells of every question that does
  // not fit. In the fault, column 0 stands for the question as a whole, since columns count from
  // 1.
  if (saltar_) Avisar(QStringLiteral("línea %1: se salta la pregunta: %2").arg(linea).arg(porque));
  else Fallo({linea, 0, porque});
}

bool LectorTexto::Cabe(Temario::Pregunta& p, qsizetype linea) {
  QList<QPair<int, QString>> fallos;
  Temario::ComprobarCampos(p, fallos);
  if (fallos.isEmpty()) return true;
  QStringList partes;
  for (const auto& [columna, texto] : fallos)
    partes << QStringLiteral("%1 %2").arg(Temario::Columnas()[columna - 1] == QStringLiteral("pregunta")
                                              ? QStringLiteral("la pregunta")
                                              : QStringLiteral("la respuesta «%1»").arg(Temario::Columnas()[columna - 1]),
                                          texto);
  NoCabe(linea, partes.join(QStringLiteral("; ")));
  return false;
}

// A blank line ends a question, even inside its braces; a comment line does not, and is left out.
// Line numbers start at 1, so inicio at 0 also means that nothing has been found yet.
bool ImportadorGift::Bloque(QString& texto, qsizetype& inicio) {
  texto.clear();
  inicio = 0;
  QByteArray l;
  while (lineas_.Siguiente(l)) {
    const QString t = Decodificar(l);
    const QString limpia = t.trimmed();
    if (limpia.startsWith(QStringLiteral("//"))) continue;
    if (limpia.isEmpty()) {
      if (inicio) return true;
      continue;
    }
    if (!inicio) inicio = lineas_.Numero();
    // Past the limit the lines are still consumed but not kept, so the rest of a huge block is not
    // taken for another question.
    if (texto.size() < kMaxBloque) texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + t;
  }
  return inicio != 0;
}

// Peels a block from the outside in: title, format marker, braces, then the answers. p is written
// only when a question has passed every check.
bool ImportadorGift::Siguiente(Temario::Pregunta& p) {
  QString t;
  qsizetype linea = 0;
  while (Bloque(t, linea)) {
    t = t.trimmed();
    if (t.startsWith(QStringLiteral("$CATEGORY:"))) continue;  // a category line: no question
    if (t.startsWith(QStringLiteral("::"))) {
      const qsizetype fin = SinEscapar(t, u"::", 2);
      if (fin < 0) {
        NoCabe(linea, QStringLiteral("abre un título con «::» que no se cierra"));
        continue;
      }
      t = t.mid(fin + 2).trimmed();
    }
    static const QRegularExpression kFormato(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"));
    t.remove(kFormato);
    const qsizetype abre = SinEscapar(t, u'{');
    if (abre < 0) {
      NoCabe(linea, QStringLiteral("no tiene respuestas entre llaves: es una descripción, no una pregunta"));
      continue;
    }
    const qsizetype cierra = SinEscapar(t, u'}', abre + 1);
    if (cierra < 0) {
      NoCabe(linea, QStringLiteral("abre una llave que no se cierra"));
      continue;
    }
    if (!t.mid(cierra + 1).trimmed().isEmpty()) {
      NoCabe(linea, QStringLiteral("es de palabra que falta (hay texto tras las respuestas), y ZORVAL pone la "
                                   "pregunta entera antes de sus respuestas"));
      continue;
    }
    const QString cuerpo = t.mid(abre + 1, cierra - abre - 1).trimmed();
    Temario::Pregunta r;
    r.campos[0] = Desescapar(t.left(abre));
    // Cuts the feedback off first, so that "{true#Bien}" is seen as "TRUE" and recognised as true
    // or false.
    const qsizetype almohadilla = SinEscapar(cuerpo, u'#');
    const QString sinComentario = (almohadilla < 0 ? cuerpo : cuerpo.left(almohadilla)).trimmed().toUpper();
    if (cuerpo.isEmpty()) {
      NoCabe(linea, QStringLiteral("es de redacción libre (no tiene respuestas)"));
      continue;
    }
    if (cuerpo.startsWith(u'#')) {
      NoCabe(linea, QStringLiteral("es numérica"));
      continue;
    }
    if (QStringList{"T", "F", "TRUE", "FALSE"}.contains(sinComentario)) {
      NoCabe(linea, QStringLiteral("es de verdadero o falso"));
      continue;
    }
    // The answers: each starts at a "=" or "~" that no backslash escapes.
    struct Respuesta {
      bool correcta;
      QString texto;
    };
    QList<Respuesta> respuestas;
    QString antes;
    // Escapes are copied with their backslash, so the later searches for "#" and "->" still skip
    // them: "=4 ~3 ~a\=b" gives three answers, the last one "a\=b". Text before the first mark
    // gathers in antes.
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
      const QChar c = cuerpo[i];
      if (c == u'\\' && i + 1 < cuerpo.size()) {
        (respuestas.isEmpty() ? antes : respuestas.back().texto) += c + QString(cuerpo[++i]);
      } else if (c == u'=' || c == u'~') {
        respuestas << Respuesta{c == u'=', {}};
      } else {
        (respuestas.isEmpty() ? antes : respuestas.back().texto) += c;
      }
    }
    QString porque;
    // The first reason found is the one told: the checks below set porque only while it is empty.
    if (!antes.trimmed().isEmpty()) porque = QStringLiteral("tiene texto entre la llave y la primera respuesta");
    int correctas = 0, falsas = 0;
    bool flecha = false;  // pairs are "=a -> b": with no wrong answer only
    QStringList textos[2];
    for (Respuesta& x : respuestas) {
      flecha = flecha || SinEscapar(x.texto, u"->") >= 0;
      const qsizetype h = SinEscapar(x.texto, u'#');
      if (h >= 0) x.texto = x.texto.left(h);  // its feedback
      x.texto = x.texto.trimmed();
      static const QRegularExpression kPeso(QStringLiteral("^%(-?[0-9.]+)%"));
      const QRegularExpressionMatch m = kPeso.match(x.texto);
      if (m.hasMatch()) {
        const double peso = m.captured(1).toDouble();
        // The weight overrules the mark: "~%100%x" is a right answer and "=%0%x" a wrong one. Any
        // other weight, such as 50, refuses the question.
        if (peso == 100) x.correcta = true;
        else if (peso == 0) x.correcta = false;
        else if (porque.isEmpty()) porque = QStringLiteral("da puntos parciales (%%1%)").arg(m.captured(1));
        x.texto = x.texto.mid(m.capturedLength()).trimmed();
      }
      (x.correcta ? correctas : falsas) += 1;
      // Escapes are undone last: "\%50%" does not match the weight pattern above and only here
      // becomes the plain text "%50%".
      textos[x.correcta ? 0 : 1] << Desescapar(x.texto);
    }
    if (porque.isEmpty() && falsas == 0)
      porque = flecha ? QStringLiteral("es de emparejar") : QStringLiteral("es de respuesta corta (no tiene respuestas falsas)");
    if (porque.isEmpty() && (correctas != 1 || falsas != 2))
      porque = QStringLiteral("tiene %1 y %2; ZORVAL guarda una correcta y dos falsas")
                   .arg(correctas == 1 ? QStringLiteral("1 respuesta correcta") : QStringLiteral("%1 respuestas correctas").arg(correctas),
                        falsas == 1 ? QStringLiteral("1 falsa") : QStringLiteral("%1 falsas").arg(falsas));
    if (!porque.isEmpty()) {
      NoCabe(linea, porque);
      continue;
    }
    // With no reason set there are exactly one right and two wrong texts, so these indexes exist.
    r.campos[1] = textos[0][0];
    r.campos[2] = textos[1][0];
    r.campos[3] = textos[1][1];
    if (!Cabe(r, linea)) continue;
    p = r;
    return true;
  }
  AvisarCodificacion();
  return false;
}

// Reads a question line, its options and its "ANSWER:" line. There is no blank line to rely on, so
// a question ends at its answer, at the end of the input or at a line that is neither option nor
// answer.
bool ImportadorAiken::Siguiente(Temario::Pregunta& p) {
  static const QRegularExpression kOpcion(QStringLiteral("^([A-Z])[.)]\\s+(.*)$"));
  static const QRegularExpression kRespuesta(QStringLiteral("^ANSWER:\\s*([A-Z])\\s*$"));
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
    // Right for a pending line too: it was the last one read, and nothing has been read since.
    const qsizetype linea = lineas_.Numero();
    if (kOpcion.match(pregunta).hasMatch() || kRespuesta.match(pregunta).hasMatch()) {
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
      const QRegularExpressionMatch r = kRespuesta.match(t);
      if (r.hasMatch()) {
        respuesta = r.captured(1)[0];
        cerrada = true;
        break;
      }
      const QRegularExpressionMatch o = kOpcion.match(t);
      if (!o.hasMatch()) {
        // This line belongs to the next question, so it is kept, still undecoded, for the next
        // turn of the loop or the next call.
        pendiente_ = l;
        hayPendiente_ = true;
        break;
      }
      // A repeated letter does not stop the reading: the remaining options and the answer line
      // must be consumed with this question, or they would be reported again as having none.
      if (std::any_of(opciones.begin(), opciones.end(), [&](const auto& x) { return x.first == o.captured(1)[0]; }))
        porque = QStringLiteral("repite la opción %1").arg(o.captured(1));
      opciones << qMakePair(o.captured(1)[0], o.captured(2));
    }
    if (!cerrada) porque = QStringLiteral("no tiene línea «ANSWER:» tras sus opciones");
    else if (porque.isEmpty() && opciones.size() != 3)
      porque = QStringLiteral("tiene %1 opciones; ZORVAL guarda tres: una correcta y dos falsas").arg(opciones.size());
    const auto correcta = std::find_if(opciones.begin(), opciones.end(), [&](const auto& x) { return x.first == respuesta; });
    if (porque.isEmpty() && correcta == opciones.end())
      porque = QStringLiteral("su respuesta, %1, no es ninguna de sus opciones").arg(respuesta);
    if (!porque.isEmpty()) {
      NoCabe(linea, porque);
      continue;
    }
    Temario::Pregunta r;
    r.campos[0] = pregunta;
    // The right answer goes to field 1 and the others, in order, to 2 and 3: with answer B of A,
    // B, C the fields hold B, A, C. The checks above ensure three options with different letters,
    // so k stays within the fields.
    int k = 2;
    for (auto it = opciones.begin(); it != opciones.end(); ++it) (it == correcta ? r.campos[1] : r.campos[k++]) = it->second;
    if (!Cabe(r, linea)) continue;
    p = r;
    return true;
  }
  AvisarCodificacion();
  return false;
}

// Line breaks become "\n", so a text cannot bring in a blank line, which would end the question
// when read back.
QString Escapar(const QString& texto) {
  QString r;
  r.reserve(texto.size() + 8);
  for (const QChar c : texto) {
    if (c == u'\n') r += QStringLiteral("\\n");
    else {
      if (kReservados.contains(c)) r += u'\\';
      r += c;
    }
  }
  return r;
}

void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero) {
  QString celdas[4];
  Temario::RegistroACeldas(registro, celdas);
  QString e[4];
  for (int k = 0; k < 4; ++k) {
    // Escaped before the "%" below gets its backslash; the other way round, that backslash would
    // be escaped as well.
    e[k] = Escapar(celdas[k]);
    // An answer that starts like a weight ("%50%") keeps its first "%" as text.
    if (k > 0 && e[k].startsWith(u'%')) e[k].prepend(u'\\');
  }
  // A question that starts like a format marker ("[html]") is marked plain text first.
  if (e[0].startsWith(u'[')) e[0].prepend(QStringLiteral("[plain]"));
  // The number goes in first and the four texts in a single call, which replaces them in one pass:
  // a "%3" inside a text stays as it is. The blank line at the end is what separates questions for
  // Bloque.
  const QString q = QStringLiteral("::Pregunta %1::%2 {\n=%3\n~%4\n~%5\n}\n\n").arg(numero).arg(e[0], e[1], e[2], e[3]);
  destino += q.toUtf8();
}

}  // namespace Gift
