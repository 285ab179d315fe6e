#include "temario/EscritorGift.h"

#include "temario/Gift.h"
#include "temario/Temario.h"

namespace {

// The start of a question, on one line, short enough to be read in a list of the bank.
QString Principio(const QString& pregunta) {
  constexpr qsizetype kLargo = 50;
  QString t = pregunta.simplified();
  if (t.size() <= kLargo) return t;
  const qsizetype blanco = t.lastIndexOf(u' ', kLargo);
  return t.left(blanco > kLargo / 2 ? blanco : kLargo) + QStringLiteral("…");
}

}  // namespace

namespace Gift {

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

QByteArray Categoria(const QString& nombre) {
  return QStringLiteral("$CATEGORY: $course$/%1\n\n").arg(nombre).toUtf8();
}

void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero, const QString& nombre, int cifras) {
  QString celdas[4];
  Temario::RegistroACeldas(registro, celdas);
  QString e[4];
  for (int k = 0; k < 4; ++k) e[k] = Escapar(celdas[k]);
  // What Moodle would read as a format marker ("[html]") is marked plain text first. After a
  // "~" it reads a weight ("%50%"), so a wrong answer that starts with "%" gets one of its own
  // first; after a "=" it does not, so a right one goes as it is.
  for (int k = 0; k < 4; ++k)
    if (e[k].startsWith(u'[')) e[k].prepend(QStringLiteral("[plain]"));
  for (int k = 2; k < 4; ++k)
    if (e[k].startsWith(u'%')) e[k].prepend(QStringLiteral("%0%"));
  const QString titulo = QStringLiteral("%1 %2: %3")
                             .arg(nombre.isEmpty() ? QStringLiteral("Pregunta") : nombre)
                             .arg(numero, cifras, 10, QLatin1Char('0'))
                             .arg(Principio(celdas[0]));
  const QString q = QStringLiteral("::%1::%2 {\n=%3\n~%4\n~%5\n}\n\n").arg(Escapar(titulo), e[0], e[1], e[2], e[3]);
  destino += q.toUtf8();
}

}  // namespace Gift
