// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Twips.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace {
// Frames last seen, for windows not framed yet: a main window's frame has a resize grip that a
// fixed dialog's lacks, so the two are kept apart.
QMargins g_marcoVentana;
QMargins g_marcoDialogo;

// Equal minimum and maximum sizes mean the window cannot be resized, so it counts as a dialog
// whatever its type.
bool Fijo(const QWidget* v) { return v->windowType() == Qt::Dialog || v->minimumSize() == v->maximumSize(); }

int Redondear(double v) { return static_cast<int>(std::lround(v)); }

// Once the window manager has framed a dialog, places it again with its real frame, from the
// main window's size as it was when the dialog loaded.
class CorrectorMarco : public QObject {
 public:
  CorrectorMarco(QWidget* d, QSizeF principal, double dx, double dy, QMargins estimado)
      : QObject(d), dialogo_(d), principal_(principal), dx_(dx), dy_(dy), estimado_(estimado) {
    d->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The zero timer lets the show finish before the frame is read.
    if (e->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { Corregir(); });
    return false;
  }

 private:
  void Corregir() {
    if (!dialogo_ || !dialogo_->windowHandle()) return;
    const QMargins real = dialogo_->windowHandle()->frameMargins();
    // Up to 15 readings, 20 ms apart, so about 280 ms of waiting; a window that never gets a frame
    // then stays where it is.
    if (real.isNull() && ++intentos_ < 15) {  // not framed yet
      QTimer::singleShot(20, this, [this] { Corregir(); });
      return;
    }
    // Later shows start no new correction, so a dialog the user has moved is left there.
    dialogo_->removeEventFilter(this);
    if (real.isNull() || real == estimado_) return;
    const QSizeF w = Twips::TamanoExterior(dialogo_);
    Twips::MoverVentana(dialogo_, (principal_.width() - w.width()) / dx_, (principal_.height() - w.height()) / dy_);
  }

  QPointer<QWidget> dialogo_;
  QSizeF principal_;
  double dx_, dy_;
  QMargins estimado_;
  int intentos_ = 0;
};
}  // namespace

namespace Twips {
double PorPixelX(const QWidget* w) {
  const int dpi = w ? w->logicalDpiX() : 96;
  // At 96 dpi a pixel is 15 twips, at 144 dpi it is 10.
  return 1440.0 / (dpi > 0 ? dpi : 96);
}
double PorPixelY(const QWidget* w) {
  const int dpi = w ? w->logicalDpiY() : 96;
  return 1440.0 / (dpi > 0 ? dpi : 96);
}

QMargins Marco(const QWidget* ventana) {
  if (!ventana) return {};
  if (ventana->isVisible() && ventana->windowHandle()) {
    const QMargins m = ventana->windowHandle()->frameMargins();
    // Null margins are returned but not remembered, so an unframed window does not wipe the last
    // good estimate.
    if (!m.isNull()) (Fijo(ventana) ? g_marcoDialogo : g_marcoVentana) = m;
    return m;
  }
  // Until a dialog's frame has been seen, the main window's stands in, and that may still be null.
  if (Fijo(ventana) && !g_marcoDialogo.isNull()) return g_marcoDialogo;
  return g_marcoVentana;
}

void RecordarMarco(const QWidget* ventana, QMargins m) {
  if (ventana && !m.isNull()) (Fijo(ventana) ? g_marcoDialogo : g_marcoVentana) = m;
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

void FijarTamanoExterior(QWidget* v, double ancho, double alto) {
  const QMargins m = Marco(v);
  // At 96 dpi, 6000 twips are 400 pixels; side borders of 4 pixels each leave an inner width of
  // 392.
  const int w = std::max(1, Redondear(ancho / PorPixelX(v)) - m.left() - m.right());
  const int h = std::max(1, Redondear(alto / PorPixelY(v)) - m.top() - m.bottom());
  if (v->size() != QSize(w, h)) v->resize(w, h);
}

void MoverVentana(QWidget* v, double izq, double arr) {
  // For a window, move() places the outer top-left corner.
  v->move(Redondear(izq / PorPixelX(v)), Redondear(arr / PorPixelY(v)));
}

void FijarTamanoInterior(QWidget* v, double ancho, double alto) {
  // This also makes Fijo true for the window, so its frame is kept with the dialogs' from then on.
  v->setFixedSize(Redondear(ancho / PorPixelX(v)), Redondear(alto / PorPixelY(v)));
}

void Centrar(QWidget* d, const QWidget* principal, double dx, double dy) {
  // Both sizes must be final by now. With widths of 12000 and 6000 twips and dx 2, the left edge
  // lands at 3000.
  const QSizeF W = TamanoExterior(principal);
  const QSizeF w = TamanoExterior(d);
  MoverVentana(d, (W.width() - w.width()) / dx, (W.height() - w.height()) / dy);
  // The dialog is the corrector's parent and deletes it.
  if (!d->isVisible()) new CorrectorMarco(d, W, dx, dy, Marco(d));
}
}  // namespace Twips
