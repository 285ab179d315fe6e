#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures built into the program.
namespace Recursos {
QIcon IconoPrograma();
// A picture by name (":/zorval/<nombre>"); an empty pixmap if it is missing.
QPixmap Imagen(const QString& nombre);
}  // namespace Recursos
