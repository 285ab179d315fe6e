// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "platform/VisorAyuda.h"

class QWidget;

// The help viewer: a window of its own built on Qt Help. It lives beside the program's
// windows: a request shows it (made at the first one, reused afterwards) and returns at once.
// A missing or damaged help file, or an unknown topic, is reported inside the window.
class VisorAyudaQt : public VisorAyuda {
 public:
  VisorAyudaQt();
  ~VisorAyudaQt() override;
  void AbrirContenido(const QString& archivo) override;
  void AbrirBusqueda(const QString& archivo, const QString& palabra) override;
  void AbrirTema(const QString& archivo, int contexto) override;

  // The viewer's window; null before the first request.
  QWidget* Ventana() const;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};
