// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/Unidades.h"

// The drives as Montajes finds them, each backup's copies written whole or not at all.
class UnidadesSistema : public Unidades {
 public:
  std::unique_ptr<DestinoCopia> Abrir(const QString& letra, const QStringList& temarios) override;
};
