/*
 * Converts twips, 1440 to the inch, to whole pixels and back, and sizes and places widgets with
 * the result. Outer sizes add the window frame, which is known only once a window is shown, so the
 * last one seen is shared by all windows through a global.
 */
#include "platform/Twips.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace {
QMargins g_ultimoMarco;

int Redondear(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

namespace Twips {
double PorPixelX(const QWidget* w) {
  const int dpi = w ? w->logicalDpiX() : 96;
  // At 96 dpi this is 15 twips per pixel, so 1000 twips become 67 pixels.
  return 1440.0 / (dpi > 0 ? dpi : 96);
}
double PorPixelY(const QWidget* w) {
  const int dpi = w ? w->logicalDpiY() : 96;
  return 1440.0 / (dpi > 0 ? dpi : 96);
}

QMargins Marco(const QWidget* ventana) {
  if (ventana && ventana->isVisible() && ventana->windowHandle()) {
    const QMargins m = ventana->windowHandle()->frameMargins();
    // A null frame is returned but not remembered, so it cannot wipe out a useful one.
    if (!m.isNull()) g_ultimoMarco = m;
    return m;
  }
  // Before any frame has been seen this is zero, and outer size equals inner size.
  return g_ultimoMarco;
}

QSizeF TamanoExterior(const QWidget* ventana) {
  QSize px = ventana->size();
  const QMargins m = Marco(ventana);
  px += QSize(m.left() + m.right(), m.top() + m.bottom());
  return {px.width() * PorPixelX(ventana), px.height() * PorPixelY(ventana)};
}

void FijarGeometria(QWidget* c, double izq, double arr, double ancho, double alto) {
  const double tx = PorPixelX(c), ty = PorPixelY(c);
  const QRect r(Redondear(izq / tx), Redondear(arr / ty), std::max(0, Redondear(ancho / tx)),
                std::max(0, Redondear(alto / ty)));
  if (c->geometry() != r) c->setGeometry(r);  // an unchanged layout must not repaint
}

void FijarAlto(QWidget* c, double alto) {
  const int h = std::max(0, Redondear(alto / PorPixelY(c)));
  if (c->height() != h) c->resize(c->width(), h);
}

void FijarTamanoExterior(QWidget* v, double ancho, double alto) {
  const QMargins m = Marco(v);
  // The frame is taken off in pixels, after rounding; a size smaller than the frame ends as 1.
  const int w = std::max(1, Redondear(ancho / PorPixelX(v)) - m.left() - m.right());
  const int h = std::max(1, Redondear(alto / PorPixelY(v)) - m.top() - m.bottom());
  if (v->size() != QSize(w, h)) v->resize(w, h);
}

void MoverVentana(QWidget* v, double izq, double arr) {
  // For a window, move() places the outer top-left corner.
  v->move(Redondear(izq / PorPixelX(v)), Redondear(arr / PorPixelY(v)));
}

void FijarTamanoInterior(QWidget* v, double ancho, double alto) {
  v->setFixedSize(Redondear(ancho / PorPixelX(v)), Redondear(alto / PorPixelY(v)));
}

void Centrar(QWidget* d, const QWidget* principal, double dx, double dy) {
  const QSizeF W = TamanoExterior(principal);
  const QSizeF w = TamanoExterior(d);
  // dx and dy divide the spare space: 2 centres, a larger value moves d left or up. Only the size
  // of principal counts, not its position.
  MoverVentana(d, (W.width() - w.width()) / dx, (W.height() - w.height()) / dy);
}
}  // namespace Twips
