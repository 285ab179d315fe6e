#pragma once
#include "platform/Unidades.h"

// A is /media/floppy0 and B /media/floppy1, or the folders named by ZORVAL_UNIDAD_A / _B.
class UnidadesSistema : public Unidades {
 public:
  void Copiar(const QString& origen, const QString& letra, const QString& nombre) override;
};
