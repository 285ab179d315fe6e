// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moodle XML read as Moodle reads a question bank, one question at a time with Qt's streaming
// parser, so memory stays flat whatever the bank's size. Only a multiple-choice question of one
// answer at 100 and two at 0 (or below: a penalty, dropped) fits a syllabus; every other one is
// refused with its line and why, or skipped with a word. HTML and Markdown become the plain text
// a student reads, as in GIFT. A file that is no well-formed UTF-8 XML, or that has a DOCTYPE
// (whose entities could expand without end), is refused with its line: nothing of it is taken.
#include <QXmlStreamReader>

#include "temario/LectorTexto.h"

namespace Xml {

class Importador : public Moodle::LectorTexto {
 public:
  Importador(Csv::Fuente fuente, bool saltar);
  bool Siguiente(Temario::Pregunta& p) override;
  int ErrorDeLectura() const override { return errno_; }
  // The category of the question given last, as the file names it ("$course$/top/Historia").
  const QString& Categoria() const { return categoria_; }
  // Whether the file itself was refused (not well-formed, a DOCTYPE, not UTF-8...), not one of its questions.
  bool Ilegible() const { return ilegible_; }

 private:
  QXmlStreamReader::TokenType Token();  // the next token, with more of the input fed as needed
  bool Alimentar();
  // The text of the element just opened (its <text> child, or its own characters), the rest of
  // it walked over and counted; the reader left on its end.
  QString Texto(QString* formato = nullptr);
  void Saltar();                                          // the rest of the element just opened
  bool Pregunta(Temario::Pregunta& p);                    // the <question> just opened; false when it gives none
  void Roto();                                            // the parser's fault, told with its line
  void Ilegible(qsizetype linea, const QString& porque);  // the file refused, nothing more read
  void NoUtf8(qsizetype linea, uchar byte);
  void Notas();

  Csv::Fuente fuente_;
  QXmlStreamReader xml_;
  QByteArray trozo_;
  bool agotada_ = false, empezado_ = false, acabado_ = false, ilegible_ = false;
  QByteArray resto_;      // the start of a character cut at the end of the last piece
  qsizetype lineas_ = 1;  // of the bytes handed to the parser, for where a byte that is no UTF-8 is
  int errno_ = 0;
  QString categoria_;
  // Dropped from the questions taken, told once.
  qsizetype imagenes_ = 0, comentarios_ = 0, pistas_ = 0, etiquetas_ = 0;
  qsizetype conFormato_ = 0, lineaConFormato_ = 0, conPenalizacion_ = 0, lineaConPenalizacion_ = 0;
  // Counted while a question is read, added when it is taken.
  qsizetype imagenesAqui_ = 0, comentariosAqui_ = 0, pistasAqui_ = 0, etiquetasAqui_ = 0;
  bool notasDichas_ = false;
};

}  // namespace Xml
