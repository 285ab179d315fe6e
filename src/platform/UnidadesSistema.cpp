#include "platform/UnidadesSistema.h"

#include "platform/Errores.h"

void UnidadesSistema::Copiar(const QString&, const QString&, const QString&) {
  throw ErrorPlataforma(Err::DispositivoNoDisponible);
}
