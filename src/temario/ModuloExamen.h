// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exam's PDF: Qt Gui (the painter, the PDF writer, the fonts) is needed by this order
// alone, so it lives in a module beside the tool, loaded only when an exam is made; every
// other order starts on Qt Core as before.
#include <QString>
#include <QStringList>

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
  // Ends the file; false if that failed.
  virtual bool Terminar() = 0;
};

struct Entrada {
  // The application object the painter needs for its fonts, with no display: made once,
  // instead of the tool's own, before anything else of Qt.
  QCoreApplication* (*aplicacion)(int& argc, char** argv);
  // Begins a PDF on salida (open for writing), with that paper and document title; null if it
  // cannot begin.
  DocumentoPdf* (*documento)(QIODevice* salida, Papel papel, const QString& titulo);
};
using Funcion = const Entrada* (*)();

}  // namespace ModuloExamen
