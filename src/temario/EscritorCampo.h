// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one writer of a field straight into its place in a record (LongCampo bytes), for every
// reader: each character to its Windows-1252 byte, a line break as CR LF, the rest blanks, as
// the check and the record would leave it. It asks the field rules (ReglasDeCampo.h) in
// bytes; each step is false when a rule has something to say of the field, and the reader
// then hands the field to the check on the text of characters, which says it.
#include <QByteArrayView>
#include <cstring>

#include "temario/Nucleo.h"
#include "temario/ReglasDeCampo.h"

namespace Temario {

class EscritorCampo {
 public:
  EscritorCampo(char* o, int columna)  // columna 0 to 3
      : o_(o), r_(LasReglasEnBytes()), noEmpieza_(r_.noEmpieza[columna]), largo_(r_.largo[columna]),
        puedeVacio_(r_.puedeVacio[columna]) {}

  // A character below U+0080 that is no line break.
  bool Ascii(unsigned char c) { return r_.byte[c] != 0 && Byte(static_cast<char>(c)); }
  // One from U+0080 on.
  bool Caracter(char32_t u) {
    const char b = u <= 0xFFFF ? r_.byte[u] : 0;
    return b != 0 && Byte(b);
  }
  // A byte beyond ASCII of a text read as Windows-1252.
  bool Windows1252(unsigned char c) {
    const char b = r_.w1252[c];
    return b != 0 && Byte(b);
  }
  bool Salto() {
    if (n_ + 2 > largo_ || (n_ == 0 && noEmpieza_['\r'])) return false;
    o_[n_++] = '\r';
    o_[n_++] = '\n';
    return true;
  }
  // Printable ASCII from s on, as far as it goes (up to parada, which it leaves): s moves on
  // past what was written. The rest is for the steps above.
  bool Tramo(const char*& s, const char* fin, char parada) {
    if (!r_.tramo) return true;
    const bool inicio = n_ == 0;
    Nucleo::TramoAscii(s, fin, o_, n_, largo_, vacio_, parada);
    return !inicio || n_ == 0 || !noEmpieza_[static_cast<unsigned char>(o_[0])];
  }
  // A cell's bytes in one call, read as UTF-8 or as Windows-1252: NoUtf8 when they are not
  // the UTF-8 they are read as, Mirar when a rule has something to say or the check something
  // to change (a character beyond the first plane, one that may compose). ascii: whether
  // every byte was.
  enum class Escrito { Bien, NoUtf8, Mirar };
  Escrito Celda(QByteArrayView celda, bool utf8, bool& ascii);
  // The rest of the field blanks; false if it may not be as empty as it is.
  bool Terminar() {
    if (vacio_ && !puedeVacio_) return false;
    std::memset(o_ + n_, ' ', static_cast<size_t>(LongCampo - n_));
    return true;
  }

 private:
  bool Byte(char b) {
    if (n_ >= largo_ || (n_ == 0 && noEmpieza_[static_cast<unsigned char>(b)])) return false;
    o_[n_++] = b;
    vacio_ = vacio_ && b == ' ';
    return true;
  }
  char* o_;
  const ReglasEnBytes& r_;
  const bool* noEmpieza_;
  qsizetype largo_;
  bool puedeVacio_;
  qsizetype n_ = 0;
  bool vacio_ = true;  // nothing but blanks and line breaks so far
};

}  // namespace Temario
