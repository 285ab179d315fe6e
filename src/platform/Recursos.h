// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <limits>

// Pictures built into the program.
namespace Recursos {
// The program icon in each size, or in each up to ladoMaximo pixels.
QIcon IconoPrograma(int ladoMaximo = std::numeric_limits<int>::max());
// A picture by name (":/zorval/<nombre>"); an empty pixmap if it is missing.
QPixmap Imagen(const QString& nombre);
}  // namespace Recursos
