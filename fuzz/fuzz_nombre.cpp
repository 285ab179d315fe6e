// SPDX-License-Identifier: GPL-3.0-or-later
// The syllabus name check on any name.
#include "Propiedad.h"
#include "store/Autoria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  if (n == 0) return 0;
  // The first byte chooses how the rest becomes a name: Latin-1 bytes reach ñ, Ñ and the
  // accented letters often; UTF-16 units reach everything else.
  const QString nombre =
      datos[0] & 1 ? TextoUtf16(datos + 1, n - 1)
                   : QString::fromLatin1(reinterpret_cast<const char*>(datos + 1), static_cast<qsizetype>(n - 1));
  static const QString kPermitidos =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ") + QChar(0xF1) + QChar(0xD1);
  bool esperado = true;
  for (const QChar c : nombre) esperado = esperado && kPermitidos.contains(c);
  bool ok = !esperado;
  Autoria::ValidarNombre(nombre, ok);
  PROPIEDAD(ok == esperado);
  return 0;
}
