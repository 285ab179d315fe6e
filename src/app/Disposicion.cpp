// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: its size at start-up, the places of its controls from the outer
// size, and a border that is fixed.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include "app/FrmPr.h"
#include "platform/MarcoX11.h"
#include "platform/Recursos.h"
#include "ui/Twips.h"
#include "ui/CajaTexto.h"

void FrmPr::PonerTamanoInicial() {
  // Under X11 the window manager can tell the frame before the window is first mapped, so
  // that it appears at its outer size and place at once.
  if (!isVisible()) {
    marcoAnunciado_ = MarcoX11::Pedir(this);
    Twips::RecordarMarco(this, marcoAnunciado_);
  }
  const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect px = pantalla ? pantalla->geometry() : QRect(0, 0, 1024, 768);
  const double anchoP = px.width() * Twips::PorPixelX(this);
  const double altoP = px.height() * Twips::PorPixelY(this);
  const double ancho = anchoP * 0.98, alto = altoP * 0.92;
  Twips::FijarTamanoExterior(this, ancho, alto);
  Twips::MoverVentana(this, (anchoP - ancho) / 2, (altoP - alto) / 2 - 225);
  tamanoNormal_ = size();
}

void FrmPr::Dimensiones() {
  const QSizeF exterior = Twips::TamanoExterior(this);
  const double W = exterior.width(), H = exterior.height();
  const double ty = Twips::PorPixelY(this), tx = Twips::PorPixelX(this);
  auto alto = [ty](const QWidget* w) { return w->height() * ty; };
  auto ancho = [tx](const QWidget* w) { return w->width() * tx; };
  auto izq = [tx](const QWidget* w) { return w->x() * tx; };
  auto arr = [ty](const QWidget* w) { return w->y() * ty; };

  // 1. TxbPe
  Twips::FijarGeometria(TxbPe, izq(TxbPe), arr(TxbPe), 0.95 * W, 0.17 * H);
  Twips::FijarGeometria(TxbPe, izq(TxbPe), (H - alto(TxbPe)) / 90, ancho(TxbPe), alto(TxbPe));
  // 2. LN reads TxbRe(0)'s height from before this run's step 5.
  Twips::FijarGeometria(LN, izq(LN), (H - alto(TxbRe[0])) / 4.3, ancho(LN), alto(LN));
  // 3–4. CuaInt: its bottom-right corner at the middle.
  Twips::FijarGeometria(CuaInt, izq(CuaInt), H / 2 - alto(CuaInt), ancho(CuaInt), alto(CuaInt));
  Twips::FijarGeometria(CuaInt, W / 2 - ancho(CuaInt), arr(CuaInt), ancho(CuaInt), alto(CuaInt));
  // 5–7. The answer boxes.
  const double divisores[3] = {3.7, 2.04, 1.4};
  for (int i = 0; i < 3; ++i) {
    CajaTexto* c = TxbRe[i];
    Twips::FijarGeometria(c, izq(c), arr(c), 0.95 * W, 0.17 * H);
    Twips::FijarGeometria(c, izq(c), (H - alto(c)) / divisores[i], ancho(c), alto(c));
  }
  // 8–10. The row of buttons.
  ColocarBoton(CmdSalir, 6);
  ColocarBoton(CmdGuaPre, 2);
  ColocarCmdHlp();
}

void FrmPr::ColocarBoton(QPushButton* b, double divisor) {
  const QSizeF exterior = Twips::TamanoExterior(this);
  const double ancho = b->width() * Twips::PorPixelX(b), alto = b->height() * Twips::PorPixelY(b);
  Twips::FijarGeometria(b, (exterior.width() - ancho) / divisor, (exterior.height() - alto) / 1.14, ancho, alto);
}

void FrmPr::ColocarCmdHlp() { ColocarBoton(CmdHlp, 1.2); }

void FrmPr::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  Dimensiones();
  // A fixed border: maximise and restore, but a drag of the border is undone.
  const auto normal = [this] {
    return isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  };
  if (tamanoNormal_.isValid() && normal() && size() != tamanoNormal_) {
    QTimer::singleShot(0, this, [this, normal] {
      if (normal() && size() != tamanoNormal_) resize(tamanoNormal_);
    });
  }
}

void FrmPr::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // A window manager that reframes without telling: look once more when the frame has settled.
  if (e->type() == QEvent::WindowStateChange) QTimer::singleShot(250, this, [this] { Dimensiones(); });
}

void FrmPr::paintEvent(QPaintEvent* e) {
  Dimensiones();
  QMainWindow::paintEvent(e);
  if (iconoCompleto_) return;
  iconoCompleto_ = true;
  // The large sizes, for task switchers, once the window is on the screen: the window manager
  // reads every size before it shows a window, and these would hold up the first picture.
  QTimer::singleShot(0, this, [this] { setWindowIcon(Recursos::IconoPrograma()); });
}

void FrmPr::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (tamanoInicialHecho_) return;
  tamanoInicialHecho_ = true;
  // Placed with the frame the window manager announced, the window is where it belongs: a move
  // would repaint it all. Only a frame other than the one assumed, once the window manager has
  // framed the window, places it once more (one that announced nothing may still frame it).
  QTimer::singleShot(150, this, [this] {
    if (isMaximized() || isMinimized()) return;
    const QMargins real = Twips::Marco(this);
    if (real == marcoAnunciado_ || (real.isNull() && !marcoAnunciado_.isNull())) return;
    PonerTamanoInicial();
    Dimensiones();
  });
}
