// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the backup tests: what a drive folder holds and what the user was told.
#include <QDir>
#include <QFile>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Catalogo.h"
#include "comun/Archivos.h"
#include "comun/Banco.h"

using Avisos = std::vector<std::pair<std::string, int>>;

inline Avisos Mensajes(const DialogosGuion& d) {
  Avisos r;
  for (const auto& m : d.mensajes) r.emplace_back(m.texto.toStdString(), m.estilo);
  return r;
}

inline std::pair<std::string, int> Aviso(int texto, int estilo) { return {Texto(texto).toStdString(), estilo}; }

// The message for every failure that has no text of its own, as the user reads it.
inline std::pair<std::string, int> AvisoGeneral() {
  return {"Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté protegido o que "
          "archivo esté en uso.,otra causa puede ser que anteriormente intentó imprimir y se produjo un "
          "error(Si es ésto último cierre programas, reinicie windows y reincida.)",
          16};
}
