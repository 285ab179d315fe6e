#pragma once
#include <memory>

#include "platform/Impresora.h"

// The system's default printer (CUPS), through Qt Print Support.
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
