// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-1252 codec both ways.
#include <array>

#include "Propiedad.h"
#include "formato/Windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  // Bytes to text and back: every byte is a character of its own and comes back as itself.
  const QByteArray bytes(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
  const QString texto = Windows1252::Decodificar(bytes);
  PROPIEDAD(texto.size() == bytes.size());
  PROPIEDAD(Windows1252::Codificar(texto) == bytes);

  // Text to bytes: one byte per character; what the code page holds comes back, the rest is '?'.
  static const QString kImagen = [] {
    QByteArray todos(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b) todos[b] = static_cast<char>(b);
    return Windows1252::Decodificar(todos);
  }();
  const QString libre = TextoUtf16(datos, n);
  const QByteArray codificado = Windows1252::Codificar(libre);
  PROPIEDAD(codificado.size() == libre.size());
  const QString vuelta = Windows1252::Decodificar(codificado);
  for (qsizetype i = 0; i < libre.size(); ++i) {
    const bool cabe = kImagen.contains(libre[i]);
    PROPIEDAD(vuelta[i] == (cabe ? libre[i] : QChar(u'?')));
    PROPIEDAD(Windows1252::CodificarCaracter(libre[i]) == codificado[i]);
  }
  return 0;
}
