// SPDX-License-Identifier: GPL-3.0-or-later
// The syllabus tool's CSV reader over any bytes: no crash, and whatever it accepts makes a
// syllabus the check finds clean and that comes back the same through its own export. Its
// two ways, each question's fields or straight its record, give the same records, faults and
// notes, whatever the encoding given.
#include "Propiedad.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCsv.h"
#include "temario/LectorCsv.h"
#include "temario/Oraculos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const QByteArrayView entrada(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
  for (const auto codificacion :
       {Temario::Codificacion::Automatica, Temario::Codificacion::Utf8, Temario::Codificacion::Windows1252}) {
    Temario::OpcionesCsv o;
    o.codificacion = codificacion;
    Temario::Importador campos(Csv::DesdeMemoria(entrada), o), registros(Csv::DesdeMemoria(entrada), o);
    QByteArray porCampos, porRegistros;
    Temario::Pregunta p;
    while (campos.Siguiente(p)) Temario::AnadirRegistro(porCampos, p);
    char r[LongRegistro];
    while (registros.Siguiente(r)) porRegistros.append(r, LongRegistro);
    PROPIEDAD(porRegistros == porCampos);
    PROPIEDAD(registros.NumFallos() == campos.NumFallos() && registros.NumAvisos() == campos.NumAvisos());
    PROPIEDAD(registros.Avisos() == campos.Avisos() && registros.Cabecera() == campos.Cabecera());
    PROPIEDAD(registros.Fallos().size() == campos.Fallos().size());
    for (qsizetype k = 0; k < campos.Fallos().size(); ++k)
      PROPIEDAD(registros.Fallos()[k].fila == campos.Fallos()[k].fila &&
                registros.Fallos()[k].columna == campos.Fallos()[k].columna &&
                registros.Fallos()[k].texto == campos.Fallos()[k].texto);
  }
  const Temario::Importacion imp = Temario::DesdeCsv(entrada);
  if (!imp.fallos.isEmpty()) return 0;
  const QByteArray temario = Temario::ABytes(imp.preguntas);
  PROPIEDAD(temario.size() == imp.preguntas.size() * LongRegistro);
  for (qsizetype k = 0; k < imp.preguntas.size(); ++k)  // each record as the program writes it
    PROPIEDAD(imp.preguntas[k].Registro().ABytes() == temario.mid(k * LongRegistro, LongRegistro));
  const Temario::Revision rev = Temario::Comprobar(temario);
  PROPIEDAD(rev.problemas.isEmpty());
  PROPIEDAD(rev.preguntas == imp.preguntas.size());

  for (char separador : {',', ';'}) {
    const QByteArray csv = Temario::ACsv(temario, separador);
    // A first question may read like column names: told to be a question, it is one.
    Temario::OpcionesCsv opciones;
    opciones.cabecera = Temario::Cabecera::No;
    const Temario::Importacion vuelta = Temario::DesdeCsv(csv, opciones);
    PROPIEDAD(vuelta.fallos.isEmpty());
    PROPIEDAD(vuelta.separador == separador || imp.preguntas.isEmpty());
    PROPIEDAD(Temario::ABytes(vuelta.preguntas) == temario);
    PROPIEDAD(Temario::ACsv(Temario::ABytes(vuelta.preguntas), separador) == csv);
  }
  return 0;
}
