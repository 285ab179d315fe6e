// SPDX-License-Identifier: GPL-3.0-or-later
// The Moodle XML reader over any bytes: no crash, no hang; whatever it accepts makes a syllabus
// the check finds clean, and that syllabus comes back the same through the XML writer.
#include "Propiedad.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorXml.h"
#include "temario/LectorXml.h"
#include "temario/Oraculos.h"

namespace {
QByteArray Leer(QByteArrayView entrada, bool saltar, bool& bien, bool* ilegible = nullptr) {
  Xml::Importador lector(Csv::DesdeMemoria(entrada), saltar);
  QByteArray temario;
  Temario::Pregunta p;
  while (lector.Siguiente(p)) Temario::AnadirRegistro(temario, p);
  bien = lector.NumFallos() == 0;
  if (ilegible) *ilegible = lector.Ilegible();
  return temario;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const QByteArrayView entrada(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
  bool bien = false, conSaltos = false, ilegible = false;
  const QByteArray temario = Leer(entrada, false, bien);
  Leer(entrada, true, conSaltos, &ilegible);
  PROPIEDAD(conSaltos || ilegible);  // skipped, every question that does not fit; only a broken file is refused
  if (!bien) return 0;
  PROPIEDAD(Temario::Comprobar(temario).problemas.isEmpty());
  Xml::Escritor escritor(QStringLiteral("T"), 1);
  QByteArray escrito = Xml::Cabecera(QStringLiteral("T"));
  for (qsizetype k = 0; k < temario.size() / LongRegistro; ++k) {
    const qsizetype antes = escrito.size();
    escrito.resize(antes + escritor.Maximo());
    Temario::Campo campos[4];
    char* fin = escritor.Registro(escrito.data() + antes, temario.constData() + k * LongRegistro, k + 1, campos);
    escrito.resize(fin - escrito.constData());
  }
  escrito += Xml::Pie();
  bool vuelve = false;
  PROPIEDAD(Leer(escrito, false, vuelve) == temario);
  PROPIEDAD(vuelve || temario.isEmpty());
  return 0;
}
