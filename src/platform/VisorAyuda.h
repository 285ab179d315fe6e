// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The help viewer. It reports its own failures; callers ignore the result.
class VisorAyuda {
 public:
  virtual ~VisorAyuda() = default;
  virtual void AbrirContenido(const QString& archivo) = 0;
  virtual void AbrirBusqueda(const QString& archivo, const QString& palabra) = 0;
  virtual void AbrirTema(const QString& archivo, int contexto) = 0;
};
