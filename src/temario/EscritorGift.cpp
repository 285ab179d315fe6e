#include "temario/EscritorGift.h"

#include "temario/Gift.h"
#include "temario/Temario.h"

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

void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero) {
  QString celdas[4];
  Temario::RegistroACeldas(registro, celdas);
  QString e[4];
  for (int k = 0; k < 4; ++k) {
    e[k] = Escapar(celdas[k]);
    // An answer that starts like a weight ("%50%") keeps its first "%" as text.
    if (k > 0 && e[k].startsWith(u'%')) e[k].prepend(u'\\');
  }
  // A question that starts like a format marker ("[html]") is marked plain text first.
  if (e[0].startsWith(u'[')) e[0].prepend(QStringLiteral("[plain]"));
  const QString q = QStringLiteral("::Pregunta %1::%2 {\n=%3\n~%4\n~%5\n}\n\n").arg(numero).arg(e[0], e[1], e[2], e[3]);
  destino += q.toUtf8();
}

}  // namespace Gift
