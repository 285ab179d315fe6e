// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Steps over UTF-8 text held as bytes, as a text of characters would take them: what the GIFT
// reader works on.
#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace Utf8 {

using Vista = QByteArrayView;

// The character whose UTF-8 starts at p, and its length; the text is valid UTF-8.
inline char32_t Caracter(const char* p, const char* fin, int& largo) {
  const auto c = static_cast<unsigned char>(*p);
  largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (largo > fin - p) largo = 1;  // cannot be: kept safe all the same
  char32_t u = largo == 1 ? c : c & (0x7F >> largo);
  for (int k = 1; k < largo; ++k) u = (u << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
  return u;
}

// UTF-8 from within a line as the text it is: QString::fromUtf8 would drop a byte order mark
// at its start, which the line's decoding kept.
inline QString DeUtf8(Vista b) {
  QString s = QString::fromUtf8(b);
  if (b.startsWith("\xEF\xBB\xBF")) s.prepend(QChar(0xFEFF));
  return s;
}

// Blanks as QString::trimmed has them (U+00A0 and the other separators too), dropped from
// the start of a text, from its end, or from both.
inline Vista SinBlancosDelante(Vista t) {
  const char* a = t.data();
  const char* const z = a + t.size();
  while (a < z) {
    const auto c = static_cast<unsigned char>(*a);
    if (c < 0x80) {
      if (c != ' ' && (c < '\t' || c > '\r')) break;
      ++a;
      continue;
    }
    int largo = 0;
    if (!QChar::isSpace(Caracter(a, z, largo))) break;
    a += largo;
  }
  return Vista(a, z - a);
}
inline Vista SinBlancosDetras(Vista t) {
  const char* const a = t.data();
  const char* z = a + t.size();
  while (z > a) {
    const auto c = static_cast<unsigned char>(z[-1]);
    if (c < 0x80) {
      if (c != ' ' && (c < '\t' || c > '\r')) break;
      --z;
      continue;
    }
    const char* s = z - 1;
    while (s > a && (static_cast<unsigned char>(*s) & 0xC0) == 0x80) --s;
    int largo = 0;
    if (!QChar::isSpace(Caracter(s, z, largo))) break;
    z = s;
  }
  return Vista(a, z - a);
}
inline Vista Recortar(Vista t) { return SinBlancosDetras(SinBlancosDelante(t)); }

// How many UTF-16 units the UTF-8 text makes: one a character, two beyond the first plane.
inline qsizetype UnidadesUtf16(Vista t) {
  qsizetype n = 0;
  for (const char x : t) {
    const auto b = static_cast<unsigned char>(x);
    n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
  }
  return n;
}

}  // namespace Utf8
