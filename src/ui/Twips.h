// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMargins>
#include <QSizeF>

class QWidget;

// Positions and sizes are in twips (1440 per inch), converted with the screen's logical DPI.
namespace Twips {
double PorPixelX(const QWidget* w);
double PorPixelY(const QWidget* w);
// Outer size (frame, caption and menu bar included), in twips.
QSizeF TamanoExterior(const QWidget* ventana);
// Frame of a top-level window in pixels; estimated from the last window seen when unknown.
QMargins Marco(const QWidget* ventana);
// A frame the window manager announced before the window was shown.
void RecordarMarco(const QWidget* ventana, QMargins marco);
// Places a child control, in twips relative to its parent's client area.
void FijarGeometria(QWidget* control, double izquierda, double arriba, double ancho, double alto);
// Sets a window's outer size and outer top-left corner on the screen, in twips.
void FijarTamanoExterior(QWidget* ventana, double ancho, double alto);
void MoverVentana(QWidget* ventana, double izquierda, double arriba);
// Fixes a window's inner (client) size, in twips.
void FijarTamanoInterior(QWidget* ventana, double ancho, double alto);
// Places a dialog by the main window's outer size W × H: ((W − w) ÷ dx, (H − h) ÷ dy).
void Centrar(QWidget* dialogo, const QWidget* principal, double dx = 2.0, double dy = 2.0);
}  // namespace Twips
