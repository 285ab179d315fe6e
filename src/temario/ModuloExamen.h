// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exam's PDF and the reading of its scanned sheets: Qt Gui (the painter, the PDF writer,
// the fonts), Poppler and ZXing are needed by examen and corregir alone, so they live in a
// module beside the tool, loaded by its exact path only by those orders; every other order
// starts on Qt Core as before.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "temario/HojaRespuestas.h"

class QCoreApplication;
class QIODevice;

namespace ModuloExamen {

// The file, in the folder of the tool's executable.
inline constexpr char kArchivo[] = "libzorval-examen.so";
// extern "C" const ModuloExamen::Entrada* zorval_examen(): what the module offers.
inline constexpr char kFuncion[] = "zorval_examen";

enum class Papel { A4, Carta };

// One PDF being drawn, a page at a time.
class DocumentoPdf {
 public:
  virtual ~DocumentoPdf() = default;
  // The rows one page holds, at the printout's row pitch.
  virtual int FilasPorPagina() const = 0;
  // One page, rows from its top (at most FilasPorPagina); a row of blanks takes its place and
  // draws nothing, as on the printout. False if the page could not be drawn.
  virtual bool Pagina(const QStringList& filas) = 0;
  // One page of the answer sheet (temario/HojaRespuestas.h).
  virtual bool HojaDeRespuestas(const QString& titulo, const HojaRespuestas::Codigo& codigo) = 0;
  // Ends the file; false if that failed.
  virtual bool Terminar() = 0;
};

// What a page of a scan gave.
struct Lectura {
  QString archivo;
  int pagina = 1;  // in its file, from 1
  // Empty when the page was read as a sheet; else why not, in a few words.
  QString fallo;
  HojaRespuestas::Codigo codigo;
  // The student number, a character a column: its digit, '-' none marked, '*' doubtful.
  QString numero;
  // A character a question of the page: 'A' to 'C', '-' blank, '*' doubtful.
  QString respuestas;
};

// The review PDF: every page of the scans with what was read drawn over it.
class Revision {
 public:
  virtual ~Revision() = default;
  // Ends the file; false if that failed.
  virtual bool Terminar() = 0;
  virtual bool Fallada() const = 0;
};

// What the tool makes of a page read, for the review: the right letters of its questions (empty
// when it is no sheet of this exam), and a line to write over it.
struct Repaso {
  QString clave;
  QString nota;
};

struct Entrada {
  // The application object the painter needs for its fonts, with no display: made once,
  // instead of the tool's own, before anything else of Qt.
  QCoreApplication* (*aplicacion)(int& argc, char** argv);
  // Begins a PDF on salida (open for writing), with that paper, document title and XMP
  // metadata; null if it cannot begin.
  DocumentoPdf* (*documento)(QIODevice* salida, Papel papel, const QString& titulo, const QByteArray& xmp);
  // The XMP metadata of a PDF; nullopt with the reason if it cannot be read as one.
  std::optional<QByteArray> (*metadatos)(const QString& pdf, QString* fallo);
  // Begins the review PDF on salida (open for writing); null if it cannot begin.
  Revision* (*revision)(QIODevice* salida);
  // Every page of a scan (a PDF, or a PNG, JPEG or TIFF image), one after another, each drawn
  // into revision (if any) with what cada made of it; false with the reason if the file could
  // not be read at all.
  bool (*leer)(const QString& ruta, const std::function<Repaso(const Lectura&)>& cada, Revision* revision,
               QString* fallo);
};
using Funcion = const Entrada* (*)();

// The tool's side (temario/Examen.cpp): the module loaded for examen or corregir, or null with
// why not.
const Entrada* Cargado(QString* porque);

}  // namespace ModuloExamen

// "0,5" or "0.5", from 0 to 1: what a wrong answer takes away.
bool LeerPenalizacion(const QString& valor, double* penalizacion);

namespace ModuloExamen {}  // namespace ModuloExamen
