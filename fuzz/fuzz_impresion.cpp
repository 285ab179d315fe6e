// SPDX-License-Identifier: GPL-3.0-or-later
// The printout's word wrap on any 600-character field.
#include <QStringList>

#include "Propiedad.h"
#include "print/Impresion.h"
#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  if (n == 0) return 0;
  // A field as read from a file (bytes of the code page) or as typed (any UTF-16 unit).
  const QString campo =
      RegPregunta::Ajustar(datos[0] & 1 ? TextoUtf16(datos + 1, n - 1)
                                        : Windows1252::Decodificar(QByteArray(reinterpret_cast<const char*>(datos + 1),
                                                                              static_cast<qsizetype>(n - 1))));
  const QString r = Impresion::PonerSalLinRetCar(campo);
  const QChar cr(13);

  // The result is the field's characters in order with carriage returns put between them:
  // nothing up to 597 is lost, repeated or changed.
  qsizetype i = 0;
  for (const QChar c : r) {
    if (i < campo.size() && c == campo[i]) ++i;
    else PROPIEDAD(c == cr);
  }
  PROPIEDAD(i >= 597);

  // Without returns of its own in the field the cuts are certain: 9 or 10 lines, none longer
  // than 76 characters, the first at most 75.
  if (!campo.contains(cr)) {
    const QStringList lineas = r.split(cr);
    PROPIEDAD(lineas.size() == 9 || lineas.size() == 10);
    PROPIEDAD(lineas.first().size() >= 64 && lineas.first().size() <= 75);
    for (const QString& l : lineas) PROPIEDAD(l.size() <= 76);
  }
  return 0;
}
