// SPDX-License-Identifier: GPL-3.0-or-later
// The GIFT and Aiken readers over any bytes: no crash; whatever they accept makes a syllabus
// the check finds clean, and a syllabus read from GIFT comes back the same through GIFT. The
// GIFT reader's two ways, each question's fields or straight its record, give the same
// records, faults and notes.
#include "Propiedad.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorGift.h"
#include "temario/LectorAiken.h"
#include "temario/LectorGift.h"
#include "temario/Oraculos.h"

namespace {
QByteArray Leer(Temario::LectorPreguntas& lector, bool& bien) {
  QByteArray temario;
  Temario::Pregunta p;
  while (lector.Siguiente(p)) Temario::AnadirRegistro(temario, p);
  bien = lector.NumFallos() == 0;
  return temario;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const QByteArrayView entrada(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
  bool bien = false;
  Aiken::Importador aiken(Csv::DesdeMemoria(entrada), false);
  const QByteArray deAiken = Leer(aiken, bien);
  if (bien) PROPIEDAD(Temario::Comprobar(deAiken).problemas.isEmpty());

  for (const bool saltar : {false, true}) {
    Gift::Importador campos(Csv::DesdeMemoria(entrada), saltar), registros(Csv::DesdeMemoria(entrada), saltar);
    const QByteArray porCampos = Leer(campos, bien);
    QByteArray porRegistros;
    char r[LongRegistro];
    while (registros.Siguiente(r)) porRegistros.append(r, LongRegistro);
    PROPIEDAD(porRegistros == porCampos);
    PROPIEDAD(registros.NumFallos() == campos.NumFallos() && registros.NumAvisos() == campos.NumAvisos());
    PROPIEDAD(registros.Avisos() == campos.Avisos());
    for (qsizetype k = 0; k < campos.Fallos().size(); ++k)
      PROPIEDAD(registros.Fallos()[k].fila == campos.Fallos()[k].fila &&
                registros.Fallos()[k].texto == campos.Fallos()[k].texto);
  }

  Gift::Importador gift(Csv::DesdeMemoria(entrada), false);
  const QByteArray temario = Leer(gift, bien);
  if (!bien) return 0;
  PROPIEDAD(Temario::Comprobar(temario).problemas.isEmpty());
  QByteArray escrito;
  for (qsizetype k = 0; k < temario.size() / LongRegistro; ++k)
    Gift::RegistroAGift(escrito, QByteArrayView(temario).sliced(k * LongRegistro, LongRegistro), k + 1);
  Gift::Importador vuelta(Csv::DesdeMemoria(escrito), false);
  PROPIEDAD(Leer(vuelta, bien) == temario);
  PROPIEDAD(bien);
  return 0;
}
