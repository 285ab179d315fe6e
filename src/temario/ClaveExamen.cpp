// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/ClaveExamen.h"

#include <QList>
#include <algorithm>

namespace Examen {

namespace {
// Turns an exam key into lines of text and back, and marks answers against one model. Xmp wraps
// the Base64 of Datos between two marks, and DesdeXmp finds those marks and hands the decoded
// bytes to Leer, so Datos and Leer must agree on names and order. Puntuar stands apart and needs
// only two strings and the penalty.
constexpr char kCabecera[] = "zorval-clave 1";
constexpr char kAbre[] = "<zorval:clave>";
constexpr char kCierra[] = "</zorval:clave>";
}  // namespace

QByteArray Clave::Datos() const {
  QByteArray d = QByteArray(kCabecera) + '\n';
  d += "examen=" + examen.toLatin1() + '\n';
  d += "titulo=" + titulo.toUtf8() + '\n';
  d += "digitos=" + QByteArray::number(digitos) + '\n';
  d += "penalizacion=" + QByteArray::number(penalizacion, 'g', 6) + '\n';
  for (size_t m = 0; m < modelos.size(); ++m)
    d += "modelo=" + QByteArray(1, static_cast<char>('A' + m)) + ' ' + modelos[m].toLatin1() + '\n';
  return d;
}

std::optional<Clave> Clave::Leer(const QByteArray& datos) {
  const QList<QByteArray> lineas = datos.split('\n');
  // The first line must match whole, version number included.
  if (lineas.isEmpty() || lineas.front() != kCabecera) return std::nullopt;
  Clave c;
  bool ok = true;
  for (const QByteArray& l : lineas.mid(1)) {
    const qsizetype igual = l.indexOf('=');
    // Skips the empty piece after the last line break. Only the first "=" splits a line, so a
    // title may contain others.
    if (igual < 0) continue;
    const QByteArray nombre = l.left(igual), valor = l.mid(igual + 1);
    if (nombre == "examen") c.examen = QString::fromLatin1(valor);
    else if (nombre == "titulo") c.titulo = QString::fromUtf8(valor);
    else if (nombre == "digitos") c.digitos = valor.toInt(&ok);
    else if (nombre == "penalizacion") c.penalizacion = valor.toDouble(&ok);
    else if (nombre == "modelo") {
      // Models must come in order from A, each with at least one letter: a "B" line with no "A"
      // before it is refused.
      ok = valor.size() > 2 && valor[0] == static_cast<char>('A' + c.modelos.size()) && valor[1] == ' ';
      c.modelos.push_back(QString::fromLatin1(valor.mid(2)));
    }
    // Checked on each line, because a later good value would overwrite ok.
    if (!ok) return std::nullopt;
  }
  if (c.examen.isEmpty() || c.modelos.empty() || c.digitos < 1 || c.digitos > 10) return std::nullopt;
  for (const QString& m : c.modelos)
    if (m.size() != c.modelos.front().size()) return std::nullopt;
  return c;
}

QByteArray Clave::Xmp() const {
  return QByteArray("<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                    "<rdf:Description rdf:about=\"\" xmlns:zorval=\"https://zorval.invalid/ns/clave/1/\">\n") +
         kAbre + Datos().toBase64() + kCierra + "\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>";
}

std::optional<Clave> Clave::DesdeXmp(const QByteArray& xmp) {
  const qsizetype a = xmp.indexOf(kAbre);
  // Base64 has no "<", so the data cannot be taken for the closing mark.
  const qsizetype b = a < 0 ? -1 : xmp.indexOf(kCierra, a);
  if (b < 0) return std::nullopt;
  // sizeof counts the terminating null, hence the 1 taken off.
  const qsizetype desde = a + qsizetype(sizeof kAbre) - 1;
  return Leer(QByteArray::fromBase64(xmp.mid(desde, b - desde)));
}

}  // namespace Examen

namespace Examen {

Puntos Puntuar(const QString& respuestas, const QString& clave, double penalizacion) {
  Puntos p;
  for (qsizetype k = 0; k < clave.size(); ++k) {
    // Answers missing at the end count as blank, and any beyond the key are ignored.
    const QChar r = k < respuestas.size() ? respuestas[k] : QLatin1Char('-');
    if (r == clave[k]) ++p.aciertos;
    else if (r >= QLatin1Char('A') && r <= QLatin1Char('C')) ++p.fallos;
    else ++p.blanco;
  }
  // With 20 questions, 12 right, 4 wrong and a penalty of 0.5, this is (12 - 2) * 10 / 20 = 5. An
  // empty key would divide by zero, so the mark stays 0.
  if (!clave.isEmpty()) p.nota = std::max(0.0, (p.aciertos - penalizacion * p.fallos) * 10.0 / clave.size());
  return p;
}

}  // namespace Examen
