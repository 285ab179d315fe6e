// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/NombreTemario.h"

namespace NombreTemario {

// Tests each UTF-16 unit alone, so an n with a combining tilde is refused; an empty name passes.
bool CaracteresValidos(const QString& nombre) {
  for (const QChar c : nombre) {
    const char16_t u = c.unicode();
    const bool letra = (u >= 65 && u <= 90) || (u >= 97 && u <= 122);
    if (!letra && u != 241 && u != 209 && u != 32) return false;
  }
  return true;
}

}  // namespace NombreTemario
