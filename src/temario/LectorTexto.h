// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the readers of Moodle's text formats (GIFT and Aiken) share: the lines of the input,
// their decoding and the skipping of questions. The encoding is the whole file's, as for a
// CSV: UTF-8, else Windows-1252 (said once); a file that mixes them, even within a line, is
// refused with its lines, unless the encoding is given.
#include <QByteArray>
#include <QString>

#include "temario/LectorCsv.h"
#include "temario/Temario.h"

namespace Moodle {

// Far beyond any question a syllabus can hold: what is longer is kept only in part.
inline constexpr qsizetype kMaxBloque = 1 << 20;

// The lines of a text input one at a time, their ends (LF, CR LF, or CR alone, as old Mac
// editors write) removed.
class LectorLineas {
 public:
  explicit LectorLineas(Csv::Fuente fuente) : fuente_(std::move(fuente)) {}
  bool Siguiente(QByteArray& linea);
  bool Siguiente(QByteArrayView& linea);        // valid until the next line is asked for
  qsizetype Numero() const { return numero_; }  // of the line last given, from 1
  int Errno() const { return errno_; }

 private:
  Csv::Fuente fuente_;
  QByteArray buf_, larga_;
  qsizetype pos_ = 0;
  bool agotada_ = false;
  int errno_ = 0;
  qsizetype numero_ = 0;
};

class LectorTexto : public Temario::LectorPreguntas {
 public:
  LectorTexto(Csv::Fuente fuente, bool saltar, Temario::Codificacion codificacion = Temario::Codificacion::Automatica)
      : lineas_(std::move(fuente)), saltar_(saltar), codificacion_(codificacion) {}
  int ErrorDeLectura() const override { return lineas_.Errno(); }
  bool PorLineas() const override { return true; }

 protected:
  // How a line is read, decided with the whole file's encoding in view (mixtures told).
  enum class Clase { Ascii, Utf8, Windows1252, Utf8Malo };
  Clase Clasificar(QByteArrayView linea);
  // The same, with what Csv::PrimerByteNoUtf8 found in it.
  Clase Clasificar(QByteArrayView linea, qsizetype malo, bool ascii);
  QString Decodificar(const QByteArray& linea);
  // The line as UTF-8, whatever its encoding, added to destino.
  void AnadirUtf8(QByteArrayView linea, QByteArray& destino);
  // A question that cannot be one: refused, or skipped with a word.
  void NoCabe(qsizetype linea, const QString& porque);
  // The fields checked as a syllabus holds them; false (and told) when they do not fit.
  bool Cabe(Temario::Pregunta& p, qsizetype linea);
  void AvisarCodificacion();
  LectorLineas lineas_;
  bool saltar_;
  Temario::Codificacion codificacion_;
  bool windows1252_ = false;
  qsizetype lineaUtf8_ = 0, lineaNoUtf8_ = 0;  // the first of each with a character beyond ASCII
  bool mezclaDicha_ = false;
  QString malo_;  // the first byte that is not UTF-8 since the last question, when read as UTF-8
};

}  // namespace Moodle
