#pragma once
#include <memory>

#include "platform/VisorAyuda.h"

// The help viewer: a window of its own built on Qt Help.
class VisorAyudaQt : public VisorAyuda {
 public:
  VisorAyudaQt();
  ~VisorAyudaQt() override;
  void AbrirContenido(const QString& archivo) override;
  void AbrirBusqueda(const QString& archivo, const QString& palabra) override;
  void AbrirTema(const QString& archivo, int contexto) override;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};
