#include "platform/Recursos.h"

#include <QFile>

namespace Recursos {
QIcon IconoPrograma() {
  QIcon icono;
  for (int lado : {16, 32, 48, 64, 128, 256}) {
    const QString ruta = QStringLiteral(":/zorval/icono-%1.png").arg(lado);
    if (QFile::exists(ruta)) icono.addFile(ruta, QSize(lado, lado));
  }
  return icono;
}

QPixmap Imagen(const QString& nombre) { return QPixmap(QStringLiteral(":/zorval/") + nombre); }
}  // namespace Recursos
