// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/Windows1252.h"

#include <array>

namespace {
// 0x80–0x9F; the five undefined bytes map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kAlto = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

// Our own table rather than Qt's codec: that one turns what the code page lacks into "?" in
// silence, and the program has to know character by character what a file can hold.
namespace Windows1252 {
QString Decodificar(const QByteArray& bytes) {
  QString s(bytes.size(), Qt::Uninitialized);
  QChar* d = s.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kAlto[b - 0x80]) : QChar(b);
  }
  return s;
}

void AnadirUtf8(QByteArrayView bytes, QByteArray& destino) {
  qsizetype n = destino.size();
  destino.resize(n + bytes.size() * 3);  // no character takes more
  char* d = destino.data();
  for (const char x : bytes) {
    const auto b = static_cast<unsigned char>(x);
    const char16_t u = (b >= 0x80 && b <= 0x9F) ? kAlto[b - 0x80] : b;
    if (u < 0x80) {
      d[n++] = static_cast<char>(u);
    } else if (u < 0x800) {
      d[n++] = static_cast<char>(0xC0 | (u >> 6));
      d[n++] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      d[n++] = static_cast<char>(0xE0 | (u >> 12));
      d[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      d[n++] = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  destino.resize(n);
}

char CodificarCaracter(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (size_t i = 0; i < kAlto.size(); ++i)
    if (kAlto[i] == u) return static_cast<char>(0x80 + i);
  return '?';
}

bool Indefinido(unsigned char b) { return b >= 0x80 && b <= 0x9F && kAlto[b - 0x80] == b; }

QByteArray Codificar(const QString& texto) {
  QByteArray b(texto.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < texto.size(); ++i) b[i] = CodificarCaracter(texto[i]);
  return b;
}
}  // namespace Windows1252
