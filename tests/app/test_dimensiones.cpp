// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's proportional layout.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"

namespace {
// Counts moves and resizes of the window's controls.
class Contador : public QObject {
 public:
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) ++n;
    return false;
  }
};
}  // namespace

class Dimensiones : public Banco {
 protected:
  void Tamano(int anchoPx, int altoPx) {
    // Measured before events run: a size the user drags to is undone afterwards.
    frm->show();
    frm->resize(anchoPx, altoPx);
    frm->Dimensiones();
    frm->Dimensiones();
  }
};

// Where each control lands for three window sizes (pixels at 96 DPI, no frame), as the layout
// placed them when it was checked against its table of proportions.
TEST_F(Dimensiones, RectangulosDeReferencia) {
  const struct {
    QSize ventana;
    const char* control;
    QRect rectangulo;
  } casos[] = {
      {{1200, 900}, "TxbPe", {16, 8, 1144, 154}},      {{1200, 900}, "TxbRe0", {16, 203, 1144, 154}},
      {{1200, 900}, "TxbRe1", {16, 368, 1144, 154}},   {{1200, 900}, "TxbRe2", {16, 536, 1144, 154}},
      {{1200, 900}, "LN", {16, 174, 529, 17}},         {{1200, 900}, "CuaInt", {545, 347, 57, 105}},
      {{1200, 900}, "CmdGuaPre", {542, 764, 121, 33}}, {{1200, 900}, "CmdSalir", {181, 764, 121, 33}},
      {{1200, 900}, "CmdHlp", {903, 764, 121, 33}},    {{800, 600}, "TxbPe", {16, 6, 764, 103}},
      {{800, 600}, "TxbRe0", {16, 135, 764, 103}},     {{800, 600}, "TxbRe1", {16, 246, 764, 103}},
      {{800, 600}, "TxbRe2", {16, 358, 764, 103}},     {{800, 600}, "LN", {16, 117, 529, 17}},
      {{800, 600}, "CuaInt", {345, 197, 57, 105}},     {{800, 600}, "CmdGuaPre", {342, 501, 121, 33}},
      {{800, 600}, "CmdSalir", {114, 501, 121, 33}},   {{800, 600}, "CmdHlp", {569, 501, 121, 33}},
      {{1254, 942}, "TxbPe", {16, 9, 1195, 161}},      {{1254, 942}, "TxbRe0", {16, 212, 1195, 161}},
      {{1254, 942}, "TxbRe1", {16, 385, 1195, 161}},   {{1254, 942}, "TxbRe2", {16, 561, 1195, 161}},
      {{1254, 942}, "LN", {16, 183, 529, 17}},         {{1254, 942}, "CuaInt", {572, 368, 57, 105}},
      {{1254, 942}, "CmdGuaPre", {569, 801, 121, 33}}, {{1254, 942}, "CmdSalir", {190, 801, 121, 33}},
      {{1254, 942}, "CmdHlp", {948, 801, 121, 33}},
  };
  QSize hecho;
  for (const auto& c : casos) {
    if (c.ventana != hecho) Tamano(c.ventana.width(), c.ventana.height());
    hecho = c.ventana;
    const QRect r = Control<QWidget>(*frm, c.control)->geometry();
    SCOPED_TRACE(std::to_string(c.ventana.width()) + "x" + std::to_string(c.ventana.height()) + " " + c.control);
    // A pixel either way: rounding twips to pixels.
    EXPECT_LE(std::abs(r.x() - c.rectangulo.x()), 1);
    EXPECT_LE(std::abs(r.y() - c.rectangulo.y()), 1);
    EXPECT_LE(std::abs(r.width() - c.rectangulo.width()), 1);
    EXPECT_LE(std::abs(r.height() - c.rectangulo.height()), 1);
  }
}

// A window of 1200x900 not yet laid out: its answer boxes still have their design height, so the
// first pass places the label from that height and the second from the boxes the first gave
// (900 px = 13500 twips: (13500 - 1095) / 4.3 = 2885 twips = 192 px, then (13500 - 2310) / 4.3 = 174 px).
TEST_F(Dimensiones, LaEtiquetaSeAsientaEnLaSegundaPasada) {
  FrmPr nueva(*mod, *plataforma);
  nueva.resize(1200, 900);
  const struct {
    int alturaRespuesta;  // of TxbRe0 before this pass
    int yEtiqueta;        // of LN after it
  } pasadas[] = {{73, 192}, {154, 174}};
  for (const auto& p : pasadas) {
    SCOPED_TRACE("answer box " + std::to_string(p.alturaRespuesta));
    EXPECT_LE(std::abs(TxbRe(nueva)[0]->height() - p.alturaRespuesta), 1);
    nueva.Dimensiones();
    EXPECT_LE(std::abs(Control<QLabel>(nueva, "LN")->y() - p.yEtiqueta), 1);
  }
}

TEST_F(Dimensiones, MaximizarYRestaurarRehacenLaDisposicion) {
  frm->show();
  QApplication::processEvents();
  const QSize normal = frm->size();
  const QRect antes = Control<CajaTexto>(*frm, "TxbPe")->geometry();
  const QRect botonAntes = Control<QPushButton>(*frm, "CmdHlp")->geometry();
  frm->showMaximized();
  QApplication::processEvents();
  ASSERT_NE(frm->size(), normal);
  EXPECT_NE(Control<CajaTexto>(*frm, "TxbPe")->geometry(), antes);
  EXPECT_NE(Control<QPushButton>(*frm, "CmdHlp")->geometry(), botonAntes);
  frm->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(frm->size(), normal);
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->geometry(), antes);
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->geometry(), botonAntes);
}

TEST_F(Dimensiones, ElBordeNoSeArrastra) {
  frm->show();
  QApplication::processEvents();
  const QSize normal = frm->size();
  frm->resize(normal - QSize(100, 80));  // as a drag of the border would
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(frm->size(), normal);
}

TEST_F(Dimensiones, UnaDisposicionAsentadaNoMueveNada) {
  frm->show();
  QApplication::processEvents();
  frm->Dimensiones();
  Contador c;
  for (QWidget* w : Control<QWidget>(*frm, "Cliente")->findChildren<QWidget*>()) w->installEventFilter(&c);
  frm->Dimensiones();
  frm->repaint();
  QApplication::processEvents();
  EXPECT_EQ(c.n, 0);
}
