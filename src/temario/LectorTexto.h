#pragma once
// What the readers of Moodle's text formats (GIFT and Aiken) share: the lines of the input,
// their decoding (UTF-8, else Windows-1252, said once) and the skipping of questions.
#include <QByteArray>
#include <QString>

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
  qsizetype Numero() const { return numero_; }  // of the line last given, from 1
  int Errno() const { return errno_; }

 private:
  Csv::Fuente fuente_;
  QByteArray buf_;
  qsizetype pos_ = 0;
  bool agotada_ = false;
  int errno_ = 0;
  qsizetype numero_ = 0;
};

class LectorTexto : public Temario::LectorPreguntas {
 public:
  LectorTexto(Csv::Fuente fuente, bool saltar) : lineas_(std::move(fuente)), saltar_(saltar) {}
  int ErrorDeLectura() const override { return lineas_.Errno(); }
  bool PorLineas() const override { return true; }

 protected:
  QString Decodificar(const QByteArray& linea);
  // A question that cannot be one: refused, or skipped with a word.
  void NoCabe(qsizetype linea, const QString& porque);
  // The fields checked as a syllabus holds them; false (and told) when they do not fit.
  bool Cabe(Temario::Pregunta& p, qsizetype linea);
  void AvisarCodificacion();
  LectorLineas lineas_;
  bool saltar_;
  bool windows1252_ = false;
};

}  // namespace Moodle
