#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// CSV as spreadsheets write it (RFC 4180): an optional UTF-8 byte order mark, CR LF, LF or CR
// line ends, fields in double quotes when they hold a separator, a quote or a line break.
// Read a row at a time, so that memory stays flat whatever the size of the input.
namespace Csv {

// Where a fault was found: row (a record, counted from 1, as a spreadsheet numbers its rows)
// and column (counted from 1).
struct Fallo {
  qsizetype fila = 0;
  int columna = 0;
  QString texto;
};

// More than this of one field is not kept: no field of a syllabus comes near it.
inline constexpr qsizetype kMaxCampo = 1 << 16;
// Fields kept of a row; the rest are only counted.
inline constexpr int kMaxCampos = 8;

struct Fila {
  qsizetype numero = 0;  // the row as a spreadsheet shows it
  qsizetype linea = 0;   // the text file's line it starts on: later when a field above spans lines
  QList<QByteArray> campos;  // raw bytes, quotes undone, not yet decoded; at most kMaxCampos
  qsizetype numCampos = 0;   // all the fields of the row
  QList<qsizetype> largos;   // each kept field's length in bytes, before any cut
};

// Fills up to n bytes at destino; 0 at the end of the input, -1 on a read error (errno set).
using Fuente = std::function<qsizetype(char* destino, qsizetype n)>;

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
  int Mirar(qsizetype k = 0);  // the byte k ahead, -1 past the end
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
};

// The separator of the first row: the one of ',' and ';' that splits it into four fields,
// otherwise the more frequent one outside quotes, ',' on a tie.
char DetectarSeparador(QByteArrayView datos);

// A whole input read with Lector.
struct Lectura {
  char separador = ',';
  QList<Fila> filas;
  QList<Fallo> fallos;
};
Lectura Leer(QByteArrayView datos, char separador = 0);
Fuente DesdeMemoria(QByteArrayView datos);

// Valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): -1, or the offset of
// the first byte of the first bad sequence.
qsizetype PrimerByteNoUtf8(QByteArrayView bytes);

}  // namespace Csv
