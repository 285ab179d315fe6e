// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The characters a syllabus name may hold, as the name dialog accepts them: the letters A to
// Z and a to z, ñ, Ñ and the blank. The dialog takes at most LongMaxNombre of them.
namespace NombreTemario {
inline constexpr int LongMaxNombre = 40;
bool CaracteresValidos(const QString& nombre);
}  // namespace NombreTemario
