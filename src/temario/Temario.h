#pragma once
// Syllabi to and from CSV, their check and the folder's listing, for the command-line tool.
// Everything goes a row or a record at a time, so that memory stays flat at any size.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "formato/RegPregunta.h"
#include "temario/Csv.h"

namespace Temario {

// Faults and problems kept to be told; the rest are only counted.
inline constexpr qsizetype kMaxGuardados = 100;

// The four columns, in record order: pregunta, correcta, falsa uno, falsa dos.
const QStringList& Columnas();

// A question's four texts, in record order, without the blanks that pad a field.
struct Pregunta {
  QString campos[4];
  RegPregunta Registro() const;
};

// The record a question is, as RegPregunta writes it, added to destino.
void AnadirRegistro(QByteArray& destino, const Pregunta& p);

enum class Codificacion { Automatica, Utf8, Windows1252 };
enum class Cabecera { Automatica, Si, No };

struct OpcionesCsv {
  char separador = 0;  // 0: detected from the first row
  Codificacion codificacion = Codificacion::Automatica;
  Cabecera cabecera = Cabecera::Automatica;
};

// Fields of one question checked as a syllabus can hold them: every character that does not
// fit named, the length, empty question or correct answer. Faults go to fallos (one line per
// kind); the texts in CR LF form.
void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n = 4);

// The questions of a CSV of four columns, one at a time. The input's encoding: UTF-8 unless
// it is not and is Windows-1252 (what spreadsheets write by default), told once.
// What every reader of questions gives: the questions one at a time, the faults, the notes.
class LectorPreguntas {
 public:
  virtual ~LectorPreguntas() = default;
  // The next question; false at the end. A question with a fault is not given.
  virtual bool Siguiente(Pregunta& p) = 0;
  virtual int ErrorDeLectura() const = 0;  // errno of a failed read, else 0
  // Faults are placed by line of the file (fila is the line, columna 0), not by row and column.
  virtual bool PorLineas() const { return false; }
  // In the order of the input: the first kMaxGuardados, and how many in all.
  const QList<Csv::Fallo>& Fallos() const { return fallos_; }
  qsizetype NumFallos() const { return numFallos_; }
  const QStringList& Avisos() const { return avisos_; }  // worth telling, not wrong; the first kMaxGuardados
  qsizetype NumAvisos() const { return numAvisos_; }

 protected:
  void Fallo(const Csv::Fallo& f);
  void Avisar(const QString& a);
  qsizetype numAvisos_ = 0;
  QList<Csv::Fallo> fallos_;
  qsizetype numFallos_ = 0;
  QStringList avisos_;
};

class Importador : public LectorPreguntas {
 public:
  Importador(Csv::Fuente fuente, const OpcionesCsv& opciones);
  bool Siguiente(Pregunta& p) override;
  char Separador() { return lector_.Separador(); }
  bool Cabecera() const { return cabecera_; }  // a first row was left out as a header
  Codificacion Leida() const { return leida_; }
  int ErrorDeLectura() const override { return lector_.ErrorDeLectura(); }

 private:
  QString Decodificar(const QByteArray& bytes, const Csv::Fila& f, int columna, bool& bien);

  Csv::Lector lector_;
  OpcionesCsv opciones_;
  bool primera_ = true, cabecera_ = false;
  Codificacion leida_ = Codificacion::Utf8;
  qsizetype filaUtf8_ = 0;    // first row with a character beyond ASCII in UTF-8
  qsizetype filaNoUtf8_ = 0;  // first row that is not UTF-8
  bool mezclaDicha_ = false;
};

// The faults and questions of a whole CSV in memory, for tests and the fuzzer.
struct Importacion {
  QList<Pregunta> preguntas;
  QList<Csv::Fallo> fallos;
  QStringList avisos;
  char separador = ',';
  bool cabecera = false;
};
Importacion DesdeCsv(QByteArrayView csv, char separador = 0);
Importacion DesdeCsv(QByteArrayView csv, const OpcionesCsv& opciones);

// The file a syllabus is: its records one after another, each as RegPregunta writes it.
QByteArray ABytes(const QList<Pregunta>& preguntas);

// A field as a cell: the blanks that pad it dropped, CR LF as "\n".
QString CampoACelda(const QString& campo);
// The four cells of one record of a syllabus file.
void RegistroACeldas(QByteArrayView registro, QString celdas[4]);
// Each field's length without its padding blanks, worked out once for the two below.
void LargosDeCampos(QByteArrayView registro, qsizetype largos[4]);
// One record of a syllabus file as a CSV row, added to destino.
void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador, const qsizetype* largos = nullptr);
// The whole records of a syllabus file as CSV; a stray tail is left out.
QByteArray ACsv(QByteArrayView temario, char separador = ',');

struct Problema {
  qsizetype pregunta = 0;  // 0: the file as a whole
  int columna = 0;         // 1 to 4, 0: the whole question
  QString texto;
};

struct Revision {
  qsizetype preguntas = 0;
  qsizetype cola = 0;          // bytes after the last whole record
  QList<Problema> problemas;   // the first kMaxGuardados
  qsizetype numProblemas = 0;  // all of them
  QStringList avisos;          // worth knowing, not wrong
};

// What in a syllabus file the program would not have written, a record at a time.
class Revisor {
 public:
  void Registro(QByteArrayView registro, const qsizetype* largos = nullptr);  // the next record, LongRegistro bytes
  void RegistrosCero(qsizetype n);         // n records of zero bytes (a hole in the file)
  Revision Terminar(qsizetype cola);
  qsizetype Preguntas() const { return rev_.preguntas; }

 private:
  void Anadir(const Problema& p);
  Revision rev_;
  QList<Problema> cero_;  // what one record of zero bytes has, worked out once
  bool ceroHecho_ = false;
};
Revision Comprobar(QByteArrayView temario);

struct Entrada {
  QString nombre;
  qint64 bytes = -1;  // -1: could not be read
};

// The syllabi of a folder as the program's chooser lists them: "*.pre" with any letter case,
// hidden files left out, in Spanish alphabetical order without regard to letter case.
QList<Entrada> Listar(const QString& carpeta);

// Names of the parts of a longer sheet: letters after the name, in an order the chooser keeps
// however many there are: A to Y, then ZA to ZY, ZZA... The n-th part, counted from 0.
QString Sufijo(qsizetype n);

// Whether the program's name dialog would accept this name (without ".pre"); else why not.
bool NombreAceptado(const QString& nombre, QString* porque);

}  // namespace Temario
