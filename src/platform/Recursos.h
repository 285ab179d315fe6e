#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures built into the program.
namespace Recursos {
// The program icon in each size up to ladoMaximo pixels.
QIcon IconoPrograma(int ladoMaximo = 256);
// A picture by name (":/zorval/<nombre>"); an empty pixmap if it is missing.
QPixmap Imagen(const QString& nombre);
}  // namespace Recursos
