// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorCsv.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formato/Windows1252.h"

namespace Temario {

void LargosDeCampos(QByteArrayView registro, qsizetype largos[4]) {
  for (int c = 0; c < 4; ++c) largos[c] = LargoSinBlancos(registro.data() + InicioCampo(0, c), LongCampo);
}

void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador, const qsizetype* largos) {
  // Straight from the code page's bytes to UTF-8, every field quoted and each quote inside
  // doubled, a line break as LF, the row ending in CR LF: the cells of RegistroACeldas without
  // a text in between, so that an export runs at the speed of reading.
  static const auto kUtf8 = [] {
    std::array<std::array<char, 4>, 256> t{};  // length, then the bytes
    for (int b = 0x80; b < 0x100; ++b) {
      const QByteArray u = Windows1252::Decodificar(QByteArray(1, static_cast<char>(b))).toUtf8();
      t[b][0] = static_cast<char>(u.size());
      for (qsizetype k = 0; k < u.size(); ++k) t[b][k + 1] = u[k];
    }
    return t;
  }();
  // Room for the worst case (three bytes for each one), written through a pointer.
  const qsizetype antes = destino.size();
  destino.resize(antes + 4 * (3 * LongCampo + 3) + 2 + 16);  // and one load's worth, written past the end
  char* o = destino.data() + antes;
  static const auto kAtender = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = b >= 0x80 || b == '"' || b == '\r';
    return t;
  }();
  for (int c = 0; c < 4; ++c) {
    if (c > 0) *o++ = separador;
    const char* p = registro.data() + InicioCampo(0, c);
    const qsizetype n = largos ? largos[c] : LargoSinBlancos(p, LongCampo);
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
      // A quote, a CR or anything beyond ASCII needs a look.
      CopiarLlanos(p, i, n, o, [](__m128i v) {
        return _mm_movemask_epi8(_mm_or_si128(
            v, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
      });
      if (i >= n) break;
#endif
      const auto b = static_cast<unsigned char>(p[i]);
      if (!kAtender[b]) {
        *o++ = static_cast<char>(b);
      } else if (b == '"') {
        *o++ = '"';
        *o++ = '"';
      } else if (b == '\r') {
        if (!(i + 1 < n && p[i + 1] == '\n')) *o++ = '\r';  // CR LF is a line break: "\n"
      } else {
        std::memcpy(o, kUtf8[b].data() + 1, static_cast<size_t>(kUtf8[b][0]));
        o += kUtf8[b][0];
      }
    }
    *o++ = '"';
  }
  *o++ = '\r';
  *o++ = '\n';
  destino.resize(o - destino.constData());
}

QByteArray ACsv(QByteArrayView temario, char separador) {
  QByteArray csv;
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) RegistroACsv(csv, temario.sliced(InicioCampo(k, 0), LongRegistro), separador);
  return csv;
}
}  // namespace Temario
