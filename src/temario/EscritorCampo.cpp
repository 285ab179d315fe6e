// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorCampo.h"

namespace Temario {

// Alternates between Tramo, which copies a run of printable ASCII, and a step for the one
// character that stopped it. Only Bien leaves a finished field; the other results can leave it
// half written, without its padding.
EscritorCampo::Escrito EscritorCampo::Celda(QByteArrayView celda, bool utf8, bool& ascii) {
  const auto* s = reinterpret_cast<const unsigned char*>(celda.data());
  const auto* const fin = s + celda.size();
  ascii = true;
  while (s < fin) {
    const char* c8 = reinterpret_cast<const char*>(s);
    if (!Tramo(c8, reinterpret_cast<const char*>(fin), 0x7F)) return Escrito::Mirar;
    s = reinterpret_cast<const unsigned char*>(c8);
    if (s >= fin) break;
    const unsigned char c = *s;
    if (c == '\r' || c == '\n') {
      if (!Salto()) return Escrito::Mirar;
      // CR LF is one break, and a lone CR or LF is written as CR LF too, so a field can outgrow
      // its cell.
      s += c == '\r' && fin - s >= 2 && s[1] == '\n' ? 2 : 1;
      continue;
    }
    if (c < 0x80) {
      if (!Ascii(c)) return Escrito::Mirar;
      ++s;
      continue;
    }
    ascii = false;
    if (!utf8) {
      if (!Windows1252(c)) return Escrito::Mirar;
      ++s;
      continue;
    }
    // Valid as Csv::PrimerByteNoUtf8 has it. Beyond the first plane nothing is held: those,
    // valid or not, are left to the full check.
    if (c >= 0xF0 && c <= 0xF4) return Escrito::Mirar;
    if (c < 0xC2 || c > 0xEF) return Escrito::NoUtf8;
    const int largo = c < 0xE0 ? 2 : 3;
    if (fin - s < largo) return Escrito::NoUtf8;
    char32_t u = c & (c < 0xE0 ? 0x1F : 0x0F);
    for (int k = 1; k < largo; ++k) {
      if ((s[k] & 0xC0) != 0x80) return Escrito::NoUtf8;
      // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
      u = (u << 6) | (s[k] & 0x3F);
    }
    // Refuses overlong forms and surrogates: E0 80 80 would give 0.
    if (largo == 3 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) return Escrito::NoUtf8;
    if (!Caracter(u)) return Escrito::Mirar;
    s += largo;
  }
  return Terminar() ? Escrito::Bien : Escrito::Mirar;
}

}  // namespace Temario
