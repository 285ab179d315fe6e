// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scanned answer sheets read back: pages from Poppler or Qt's image readers, the sheet's code
// found by ZXing, its corner marks, and every box looked at through the perspective they give.
#include <QImage>

#include "temario/ModuloExamen.h"

namespace LecturaHojas {

std::optional<QByteArray> Metadatos(const QString& pdf, QString* fallo);
bool Leer(const QString& ruta, const std::function<void(const ModuloExamen::Lectura&)>& cada, QString* fallo);
// One page as an image: its code, number and answers, or why it is no sheet.
ModuloExamen::Lectura LeerImagen(const QImage& imagen);

}  // namespace LecturaHojas
