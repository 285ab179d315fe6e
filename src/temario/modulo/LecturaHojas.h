// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scanned answer sheets read back: pages from Poppler or Qt's image readers, the sheet's code
// found by ZXing, its corner marks, and every box looked at through the perspective they give.
#include <QImage>
#include <QTransform>

#include "temario/ModuloExamen.h"

namespace LecturaHojas {

std::optional<QByteArray> Metadatos(const QString& pdf, QString* fallo);
ModuloExamen::Revision* Revision(QIODevice* salida);
bool Leer(const QString& ruta, const std::function<ModuloExamen::Repaso(const ModuloExamen::Lectura&)>& cada,
          ModuloExamen::Revision* revision, QString* fallo);

// A page as it was read: in grey and, if it was a sheet, the map from its millimetres.
struct Leida {
  QImage gris;
  QTransform t;
  bool hoja = false;
};
// One page as an image: its code, number and answers, or why it is no sheet.
ModuloExamen::Lectura LeerImagen(const QImage& imagen, Leida* leida = nullptr);

}  // namespace LecturaHojas
