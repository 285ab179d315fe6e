#include "temario/LectorGift.h"

#include <QRegularExpression>

#include "temario/Gift.h"

namespace {
using Gift::kReservados;

// The position of the first c at or after desde that no backslash escapes, or -1.
qsizetype SinEscapar(const QString& t, QChar c, qsizetype desde = 0) {
  for (qsizetype i = desde; i < t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (t[i] == c) return i;
  }
  return -1;
}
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

bool Importador::Bloque(QString& texto, qsizetype& inicio) {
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
    if (texto.size() < Moodle::kMaxBloque) texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + t;
  }
  return inicio != 0;
}

bool Importador::Siguiente(Temario::Pregunta& p) {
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
        if (peso == 100) x.correcta = true;
        else if (peso == 0) x.correcta = false;
        else if (porque.isEmpty()) porque = QStringLiteral("da puntos parciales (%%1%)").arg(m.captured(1));
        x.texto = x.texto.mid(m.capturedLength()).trimmed();
      }
      (x.correcta ? correctas : falsas) += 1;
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

}  // namespace Gift
