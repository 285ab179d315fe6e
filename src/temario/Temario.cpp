// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Temario.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

#include "formato/Carpeta.h"
#include "formato/NombreTemario.h"
#include "formato/Windows1252.h"
#include "temario/Nucleo.h"

namespace {

QString SinBlancosAlFinal(const QString& campo) {
  qsizetype n = campo.size();
  while (n > 0 && campo[n - 1] == u' ') --n;
  return campo.left(n);
}

}  // namespace

namespace Csv {

// One loop alternates between the kernel's fast pass over ASCII and a decode by hand of one longer
// sequence, whose start is the offset returned if it proves bad. Both soloAscii and copia may be
// null.
qsizetype PrimerByteNoUtf8(QByteArrayView b, bool* soloAscii, char* copia) {
  const char* const d = b.data();
  const qsizetype n = b.size();
  qsizetype i = 0;
  bool ascii = true;
  // Every way out goes through here, so soloAscii is set on failure as well as on success.
  const auto fin = [&](qsizetype r) {
    if (soloAscii) *soloAscii = ascii;
    return r;
  };
  while (i < n) {
    i = copia ? Nucleo::CopiarAscii(d, i, n, copia) : Nucleo::PrimerAlto(d, i, n);
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(d[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    ascii = false;
    int resto;
    char32_t valor, minimo;
    // C0 and C1 could only begin overlong forms, and F5 upwards only values above U+10FFFF, so
    // they fall to the last branch with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      resto = 1, valor = c & 0x1F, minimo = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      resto = 2, valor = c & 0x0F, minimo = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      resto = 3, valor = c & 0x07, minimo = 0x10000;
    } else {
      return fin(i);
    }
    if (i + resto >= n) return fin(i);  // cut short by the end
    for (int k = 1; k <= resto; ++k) {
      const auto s = static_cast<unsigned char>(d[i + k]);
      if ((s & 0xC0) != 0x80) return fin(i);
      valor = (valor << 6) | (s & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, under its minimum of
    // 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) return fin(i);
    if (copia) std::memcpy(copia + i, d + i, static_cast<size_t>(resto + 1));
    i += resto + 1;
  }
  return fin(-1);
}

}  // namespace Csv

namespace Temario {

const QStringList& Columnas() {
  static const QStringList c = {QStringLiteral("pregunta"), QStringLiteral("correcta"), QStringLiteral("falsa uno"),
                                QStringLiteral("falsa dos")};
  return c;
}

// The counter rises even when the text is dropped, so NumAvisos can exceed the size of the list.
void LectorPreguntas::Avisar(const QString& a) {
  if (numAvisos_++ < kMaxGuardados) avisos_ << a;
}

void LectorPreguntas::Fallo(const Csv::Fallo& f) {
  if (numFallos_++ < kMaxGuardados) fallos_ << f;
}

RegPregunta Pregunta::Registro() const {
  RegPregunta r;
  // The order of these pointers must match that of campos.
  QString* destino[] = {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2};
  for (int k = 0; k < 4; ++k) *destino[k] = RegPregunta::Ajustar(campos[k]);
  return r;
}

void AnadirRegistro(QByteArray& b, const Pregunta& p) {
  // RegPregunta::ABytes without a text in between: each character straight to its byte, the
  // rest of the field blanks.
  const qsizetype antes = b.size();
  b.resize(antes + LongRegistro);
  // Taken after the resize, which may move the buffer.
  char* o = b.data() + antes;
  for (const QString& c : p.campos) {
    // A text longer than the field is cut, so it can't run into the next one.
    const qsizetype n = std::min<qsizetype>(c.size(), LongCampo);
    const QChar* t = c.constData();
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t u = t[i].unicode();
      o[i] = u < 0x80 ? static_cast<char>(u) : Windows1252::CodificarCaracter(t[i]);
    }
    std::memset(o + n, ' ', static_cast<size_t>(LongCampo - n));
    o += LongCampo;
  }
}

QList<Entrada> Listar(const QString& carpeta) {
  QList<Entrada> lista;
  for (const QString& n : Carpeta::Temarios(carpeta)) {
    QFile f(QDir(carpeta).filePath(n));
    // A file that won't open stays in the list, with -1 for its size.
    lista << Entrada{n, f.open(QIODevice::ReadOnly) ? f.size() : -1};
  }
  return lista;
}

QString Sufijo(qsizetype n) {
  const auto letra = [](qsizetype k) { return QChar(u'A' + static_cast<char16_t>(k)); };
  if (n < 25) return letra(n);
  if (n < 50) return u'Z' + QString(letra(n - 25));
  // Then "ZZ", a letter for how many follow (A: one, B: two...) and the number in those, A to Y
  // as its digits: a letter more for each 25 times as many parts, still in order.
  n -= 50;
  // Finds how many digits are needed by taking off each shorter block: n = 101 leaves 51 after the
  // 50 above, then 26 once the 25 one-digit names are gone, with cifras at 2.
  int cifras = 1;
  for (qsizetype tramo = 25; n >= tramo; tramo *= 25) {
    n -= tramo;
    ++cifras;
  }
  QString s = QStringLiteral("ZZ") + letra(cifras - 1) + QString(cifras, u'A');
  // Fills base 25 digits from the right, leading ones staying A: the 26 above gives B and B, so
  // "ZZBBB". What is left is below 25 to the power cifras, so the letters before the digits are
  // never overwritten.
  for (qsizetype k = s.size() - 1; n > 0; --k, n /= 25) s[k] = letra(n % 25);
  return s;
}

// The first test that fails gives the reason; porque may be null, and is emptied when the name is
// accepted.
bool NombreAceptado(const QString& nombre, QString* porque) {
  QString p;
  if (nombre.isEmpty()) p = QStringLiteral("el nombre está vacío");
  else if (nombre.size() > NombreTemario::LongMaxNombre)
    p = QStringLiteral("tiene %1 caracteres y caben %2").arg(nombre.size()).arg(NombreTemario::LongMaxNombre);
  else if (!NombreTemario::CaracteresValidos(nombre)) {
    // Each character is tried as a name of its own to find the culprits, and a repeated one is
    // listed once.
    QStringList malos;
    for (const QChar c : nombre) {
      const QString t = QStringLiteral("«%1»").arg(c);
      if (!NombreTemario::CaracteresValidos(QString(c)) && !malos.contains(t)) malos << t;
    }
    p = QStringLiteral("tiene %1; solo se aceptan letras sin acentuar, ñ y blancos")
            .arg(malos.join(QStringLiteral(", ")));
  }
  if (porque) *porque = p;
  return p.isEmpty();
}

}  // namespace Temario
