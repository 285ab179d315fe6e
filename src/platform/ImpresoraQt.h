#pragma once
#include <QStringList>
#include <memory>

#include "platform/Impresora.h"

// The system's default printer (CUPS), through Qt Print Support: its paper and printable
// area, and the printing system's font for text (Courier, 10 per inch, 6 lines per inch).
class ImpresoraQt : public Impresora {
 public:
  ImpresoraQt();
  ~ImpresoraQt() override;
  void ImprimirLinea(const QString& texto) override;
  void FinDocumento() override;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// The printed lines of a text: every CR starts a new line, and an LF beside it starts no
// second one (a lone LF starts one too).
QStringList LineasImpresas(const QString& texto);
