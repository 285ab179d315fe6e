// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The default printer. Failures throw ErrorPlataforma.
class Impresora {
 public:
  virtual ~Impresora() = default;
  // The name the next document goes by in the print queue; nothing on paper changes.
  virtual void NombrarDocumento(const QString& nombre) { (void)nombre; }
  // Prints one line; the first line begins the document. A CR inside starts a new line.
  virtual void ImprimirLinea(const QString& texto) = 0;
  // Ends the document, releasing it for printing. Harmless when nothing was printed.
  virtual void FinDocumento() = 0;
};
