// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CSV as spreadsheets write it (RFC 4180): an optional UTF-8 byte order mark, CR LF, LF or CR
// line ends, fields in double quotes when they hold a separator, a quote or a line break.
// Read a row at a time, then as questions of four columns, so that memory stays flat
// whatever the size of the input.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "temario/Temario.h"

namespace Csv {

// More than this of one field is not kept: no field of a syllabus comes near it.
inline constexpr qsizetype kMaxCampo = 1 << 16;
// Fields kept of a row; the rest are only counted.
inline constexpr int kMaxCampos = 8;

struct Fila {
  qsizetype numero = 0;       // the row as a spreadsheet shows it
  qsizetype linea = 0;        // the text file's line it starts on: later when a field above spans lines
  QList<QByteArray> campos;   // raw bytes, quotes undone, not yet decoded; at most kMaxCampos
  qsizetype numCampos = 0;    // all the fields of the row
  QList<qsizetype> largos;    // each kept field's length in bytes, before any cut
  bool entreComillas = true;  // every field began with a quote, as exportar writes them
};

class Lector {
 public:
  // separador 0: detected from the first row.
  explicit Lector(Fuente fuente, char separador = 0);
  // The next row, with the faults of its quoting; false at the end of the input or on a read
  // error. A row that ends inside quotes that never close is no row: only its fault is told.
  bool Siguiente(Fila& fila, QList<Fallo>& fallos);
  char Separador();
  int ErrorDeLectura() const { return errno_; }  // errno of a failed read, else 0

 private:
  // The byte k ahead, -1 past the end; read again only when the buffer runs out.
  int Mirar(qsizetype k = 0) {
    return pos_ + k < fin_ ? static_cast<unsigned char>(buf_.constData()[pos_ + k]) : MirarLejos(k);
  }
  int MirarLejos(qsizetype k);
  void Avanzar(qsizetype k = 1) { pos_ += k; }
  bool Rellenar(qsizetype hasta);

  Fuente fuente_;
  QByteArray buf_;
  qsizetype pos_ = 0, fin_ = 0;
  bool agotada_ = false;
  int errno_ = 0;
  char sep_ = 0;
  bool empezado_ = false;
  qsizetype fila_ = 0, linea_ = 1;
  QByteArray sobrante_;  // a field beyond those kept
};

// The separator of the first row: the one of ',' and ';' that splits it into four fields,
// otherwise the more frequent one outside quotes, ',' on a tie.
char DetectarSeparador(QByteArrayView datos);

}  // namespace Csv

namespace Temario {

enum class Codificacion { Automatica, Utf8, Windows1252 };
enum class Cabecera { Automatica, Si, No };

struct OpcionesCsv {
  char separador = 0;  // 0: detected from the first row
  Codificacion codificacion = Codificacion::Automatica;
  Cabecera cabecera = Cabecera::Automatica;
};

// The questions of a CSV of four columns, one at a time. The input's encoding: UTF-8 unless
// it is not and is Windows-1252 (what spreadsheets write by default), told once.
class Importador : public LectorPreguntas {
 public:
  Importador(Csv::Fuente fuente, const OpcionesCsv& opciones);
  bool Siguiente(Pregunta& p) override;
  // The next question straight as the record a syllabus holds, LongRegistro bytes at registro.
  bool Siguiente(char* registro);
  char Separador() { return lector_.Separador(); }
  bool Cabecera() const { return cabecera_; }  // a first row was left out as a header
  Codificacion Leida() const { return leida_; }
  int ErrorDeLectura() const override { return lector_.ErrorDeLectura(); }

 private:
  // The question read into *p or as its record at registro (one of them given).
  bool Leer(Pregunta* p, char* registro);
  QString Decodificar(const QByteArray& bytes, const Csv::Fila& f, int columna, bool& bien);
  // The row's four fields written at registro, when the full check has nothing to say or to
  // change in them; false, with nothing of the reader's changed, when it may.
  bool Directo(const Csv::Fila& f, char* registro);

  Csv::Lector lector_;
  Csv::Fila fila_;  // the row being read, its room kept from one to the next
  QByteArray registro_;
  OpcionesCsv opciones_;
  bool primera_ = true, cabecera_ = false;
  Codificacion leida_ = Codificacion::Utf8;
  qsizetype filaUtf8_ = 0;    // first row with a character beyond ASCII in UTF-8
  qsizetype filaNoUtf8_ = 0;  // first row that is not UTF-8
  bool mezclaDicha_ = false;
};

}  // namespace Temario
