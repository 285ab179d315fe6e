// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Mensajes.h"

#include <algorithm>
#include <cerrno>

#include "formato/Errores.h"

namespace Mensajes {

// Formats and writes the tool's messages, and turns output failures into exit statuses. Aviso and
// UsoMal go through Error, and Error through Decir, so the prefix and the UTF-8 conversion are
// each applied in one place. Acabar takes the status a run has reached and may raise it.
void Decir(FILE* f, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
  std::fputc('\n', f);
}

void Error(const QString& texto) { Decir(stderr, QStringLiteral("zorval-temario: ") + texto); }

void Aviso(const QString& texto) { Error(QStringLiteral("aviso: ") + texto); }

int UsoMal(const QString& texto) {
  Error(texto);
  Decir(stderr, QStringLiteral("Pruebe «zorval-temario --ayuda»."));
  return Uso;
}

QString Descripcion(int errnum) { return DescripcionError(NumeroDesdeErrno(errnum)); }

// Flushing brings out failures that buffering had hidden, and ferror catches those of earlier
// writes. The status is never lowered: 1 becomes 3, 5 stays 5.
int Acabar(int estado) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int e = errno;
    Error(QStringLiteral("no se ha podido escribir la salida: %1.").arg(Descripcion(e)));
    return std::max<int>(estado, ArchivoInaccesible);
  }
  return estado;
}

QString Preguntas(qsizetype n) { return n == 1 ? QStringLiteral("1 pregunta") : QStringLiteral("%1 preguntas").arg(n); }

QString NoEsUnaCorrectaYDosFalsas(int correctas, int falsas) {
  return QStringLiteral("tiene %1 y %2; ZORVAL guarda una correcta y dos falsas")
      .arg(correctas == 1 ? QStringLiteral("1 respuesta correcta")
                          : QStringLiteral("%1 respuestas correctas").arg(correctas),
           falsas == 1 ? QStringLiteral("1 falsa") : QStringLiteral("%1 falsas").arg(falsas));
}

}  // namespace Mensajes
