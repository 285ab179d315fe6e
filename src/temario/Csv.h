#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// CSV as spreadsheets write it (RFC 4180): UTF-8, an optional byte order mark, CR LF, LF or
// CR line ends, fields in double quotes when they hold a separator, a quote or a line break.
namespace Csv {

// Where a fault was found: row (a record, counted from 1, as a spreadsheet numbers its rows)
// and column (counted from 1).
struct Fallo {
  qsizetype fila = 0;
  int columna = 0;
  QString texto;
};

struct Fila {
  qsizetype numero = 0;  // the row as a spreadsheet shows it
  qsizetype linea = 0;   // the text file's line it starts on: later when a field above spans lines
  QList<QByteArray> campos;  // raw bytes, quotes undone, not yet checked as UTF-8
};

struct Lectura {
  char separador = ',';
  QList<Fila> filas;
  QList<Fallo> fallos;  // broken quoting
  bool sinCerrar = false;  // the last row ends inside quotes that never close: not a row at all
};

// The separator of the first row: the one of ',' and ';' that splits it into four fields,
// otherwise the more frequent one outside quotes, ',' on a tie.
char DetectarSeparador(QByteArrayView datos);

// separador 0: detect it.
Lectura Leer(QByteArrayView datos, char separador = 0);

// Valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): -1, or the offset of
// the first byte of the first bad sequence.
qsizetype PrimerByteNoUtf8(QByteArrayView bytes);

// One row of fields, every field quoted, ending in CR LF. A line break inside a field is LF.
QByteArray EscribirFila(const QStringList& campos, char separador);

}  // namespace Csv
