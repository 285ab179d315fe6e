#include "platform/Recursos.h"

#include <QFile>
#include <QGuiApplication>

namespace Recursos {
QIcon IconoPrograma() {
  QIcon icono;
  for (int lado : {16, 32, 48, 64, 128, 256}) {
    const QString ruta = QStringLiteral(":/zorval/icono-%1.png").arg(lado);
    if (QFile::exists(ruta)) icono.addFile(ruta, QSize(lado, lado));
  }
  return icono;
}

QPixmap Imagen(const QString& nombre) {
  const QString ruta = QStringLiteral(":/zorval/") + nombre;
  // QPixmap does not look for "@2x" files itself: on a screen at scale factor 2 take
  // the double drawing, so the picture stays sharp at the same logical size.
  if (qApp && qApp->devicePixelRatio() > 1.0) {
    QString doble = ruta;
    doble.insert(doble.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    QPixmap p(doble);
    if (!p.isNull()) {
      p.setDevicePixelRatio(2.0);
      return p;
    }
  }
  return QPixmap(ruta);
}
}  // namespace Recursos
