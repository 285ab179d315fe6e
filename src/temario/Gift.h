#pragma once
// The question-bank formats of learning platforms such as Moodle: GIFT (read and written) and
// Aiken (read). Only multiple-choice questions of one right and two wrong answers fit a
// syllabus; every other one is refused with its line and why, or skipped with a word.
#include <QByteArray>
#include <QString>

#include "temario/Temario.h"

namespace Gift {

// The lines of a text input one at a time, their ends (LF, CR LF) removed.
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

// Shared by both readers: decoding (UTF-8, else Windows-1252, said once) and skipping.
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

class ImportadorGift : public LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;

 private:
  bool Bloque(QString& texto, qsizetype& linea);  // the next question's lines, comments left out
};

class ImportadorAiken : public LectorTexto {
 public:
  using LectorTexto::LectorTexto;
  bool Siguiente(Temario::Pregunta& p) override;

 private:
  QByteArray pendiente_;  // a line read ahead
  bool hayPendiente_ = false;
};

// A text as GIFT writes it: each reserved character after a backslash, a line break as "\n".
QString Escapar(const QString& texto);
// One record as a GIFT question, named by its number, added to destino (UTF-8).
void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero);

}  // namespace Gift
