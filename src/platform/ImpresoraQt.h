// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "formato/Hoja.h"
#include "platform/Impresora.h"

// One print document on the system's default printer, as the printing module makes it.
class DocumentoImpreso {
 public:
  virtual ~DocumentoImpreso() = default;
  // Prints rows one under the other, going on to a new page where the page is full;
  // false if the printer failed.
  virtual bool ImprimirFilas(const QStringList& filas) = 0;
  // Ends the document, releasing it for printing; false if that failed.
  virtual bool Terminar() = 0;
};

// The printing module: Qt Print Support is only needed once something is printed, so it
// lives in a library of its own, loaded with the first printed line.
namespace ModuloImpresion {
// The file, in the program folder.
inline constexpr char kArchivo[] = "libzorval-impresora.so";
// extern "C" DocumentoImpreso* zorval_documento_impreso(const QString& nombre): begins a
// document of that name on the default printer; null if there is none or the document cannot
// begin.
inline constexpr char kFuncion[] = "zorval_documento_impreso";
using Funcion = DocumentoImpreso* (*)(const QString& nombre);
}  // namespace ModuloImpresion

// The system's default printer (CUPS), through the printing module.
class ImpresoraQt : public Impresora {
 public:
  // carpeta: where the module is; empty for the program's folder.
  explicit ImpresoraQt(QString carpeta = {});
  ~ImpresoraQt() override;
  void NombrarDocumento(const QString& nombre) override { nombre_ = nombre; }
  void ImprimirLinea(const QString& texto) override;
  void FinDocumento() override;

 private:
  QString carpeta_;
  QString nombre_;
  std::unique_ptr<DocumentoImpreso> documento_;
};

// The printed lines of a text, as the printout makes its rows.
using Hoja::LineasImpresas;
