// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Recursos.h"

#include <QGuiApplication>
#include <QImage>

#include "platform/IconoEnBruto.h"

namespace Recursos {
QIcon IconoPrograma(int ladoMaximo) {
  // Decoded at build time: reading six PNG files would be a good part of the start-up.
  QIcon icono;
  for (int i = 0; i < kNumIconosEnBruto; ++i) {
    const IconoEnBruto& t = kIconosEnBruto[i];
    if (t.lado > ladoMaximo) continue;
    const QImage imagen(reinterpret_cast<const uchar*>(t.pixeles), t.lado, t.lado, t.lado * 4, QImage::Format_ARGB32);
    // Kept in the window system's format, so that setting the icon converts nothing.
    icono.addPixmap(QPixmap::fromImage(imagen, Qt::NoFormatConversion));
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
