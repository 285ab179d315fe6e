// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "platform/Azar.h"
#include "platform/Dialogos.h"
#include "platform/Impresora.h"
#include "platform/Puerto.h"
#include "platform/Sonido.h"
#include "platform/Unidades.h"
#include "platform/VisorAyuda.h"

// The outside world as the program meets it; tests put their own parts in.
struct Plataforma {
  std::unique_ptr<Dialogos> dialogos;
  std::unique_ptr<Sonido> sonido;
  std::unique_ptr<Impresora> impresora;
  std::unique_ptr<VisorAyuda> ayuda;
  std::unique_ptr<Unidades> unidades;
  // The clock-seeded draw, unless a test puts a scripted one in.
  std::unique_ptr<Azar> azar = std::make_unique<AzarReloj>();
  // The folder that holds the program file.
  QString carpetaPrograma;
  // Ends the program; must not return. The process exits with estadoSalida.
  std::function<void()> terminar;
  // 0 when the user ends the program, non-zero after a fatal message.
  int estadoSalida = 0;
  // Whether another copy of the program is running (and, if not, this copy now holds the lock).
  std::function<bool()> hayOtraCopia;
};

// The real parts are put together above this layer (app/PlataformaReal.h).
