#pragma once
// Syllabi to and from CSV, their check and the folder's listing, for the command-line tool.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "formato/RegPregunta.h"
#include "temario/Csv.h"

namespace Temario {

// What the program's boxes accept, so that a stored field ends in at least three blanks.
inline constexpr int LongMaxTexto = LongCampo - 3;

// The four columns, in record order: pregunta, correcta, falsa uno, falsa dos.
const QStringList& Columnas();

// A question's four texts, in record order, without the blanks that pad a field.
struct Pregunta {
  QString campos[4];
  RegPregunta Registro() const;
};

struct Importacion {
  QList<Pregunta> preguntas;
  QList<Csv::Fallo> fallos;  // in the order of the input; nothing is to be written when any
  char separador = ',';
  bool cabecera = false;  // a first row naming the four columns was left out
};

// Reads a CSV of four columns. separador 0: detected from the first row.
Importacion DesdeCsv(QByteArrayView csv, char separador = 0);

// The file a syllabus is: its records one after another, each as RegPregunta writes it.
QByteArray ABytes(const QList<Pregunta>& preguntas);

// A field as a cell: the blanks that pad it dropped, CR LF as "\n".
QString CampoACelda(const QString& campo);

// The whole records of a syllabus file as CSV; a stray tail is left out.
QByteArray ACsv(QByteArrayView temario, char separador = ',');

struct Problema {
  qsizetype pregunta = 0;  // 0: the file as a whole
  int columna = 0;         // 1 to 4, 0: the whole question
  QString texto;
};

struct Revision {
  qsizetype preguntas = 0;
  qsizetype cola = 0;  // bytes after the last whole record
  QList<Problema> problemas;
  QStringList avisos;  // worth knowing, not wrong
};

// What in a syllabus file the program would not have written.
Revision Comprobar(QByteArrayView temario);

struct Entrada {
  QString nombre;
  qint64 bytes = -1;  // -1: could not be read
};

// The syllabi of a folder as the program's chooser lists them: "*.pre" with any letter case,
// hidden files left out, in Spanish alphabetical order without regard to letter case.
QList<Entrada> Listar(const QString& carpeta);

// Writes datos to ruta through a temporary file in the same folder, synced, then renamed over
// it, so that a failure leaves the old file or none, never half of one. Unless reemplazar, an
// existing ruta is left alone and the result is Existe.
enum class Escritura { Hecha, Existe, Fallida };
Escritura EscribirSeguro(const QString& ruta, const QByteArray& datos, bool reemplazar, QString* error);

}  // namespace Temario
