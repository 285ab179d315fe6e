// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a syllabus file as CSV rows, as a spreadsheet reads them.
#include <QByteArray>
#ifdef __SSE2__
#include <emmintrin.h>

#include <algorithm>
#endif

#include "temario/Temario.h"

namespace Temario {

// Each field's length without its padding blanks, worked out once for the check and the row.
void LargosDeCampos(QByteArrayView registro, qsizetype largos[4]);
// One record of a syllabus file as a CSV row, added to destino.
void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador, const qsizetype* largos = nullptr);
// The writers' fast path: from p + i, sixteen bytes copied to o at once and kept up to the
// first that `mirar` marks (a bit per byte of the load) or n; i and o move past what was kept.
// p is readable for LongCampo bytes and o has room for sixteen more.
#ifdef __SSE2__
template <class Mirar>
inline void CopiarLlanos(const char* p, qsizetype& i, qsizetype n, char*& o, Mirar mirar) {
  while (i < n && LongCampo - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int marcados = mirar(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    const qsizetype k = std::min<qsizetype>(marcados == 0 ? 16 : __builtin_ctz(static_cast<unsigned>(marcados)), n - i);
    o += k;
    i += k;
    if (k < 16) break;
  }
}
#endif
// The whole records of a syllabus file as CSV; a stray tail is left out.
QByteArray ACsv(QByteArrayView temario, char separador = ',');

}  // namespace Temario
