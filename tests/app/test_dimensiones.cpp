// The main window's proportional layout.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"
#include "platform/Twips.h"

namespace {
struct Twip {
  double izq, arr, ancho, alto;
};
Twip Medir(const QWidget* w) { return {w->x() * 15.0, w->y() * 15.0, w->width() * 15.0, w->height() * 15.0}; }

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

TEST_F(Dimensiones, ProporcionesDeLaTabla) {
  for (const QSize px : {QSize(1200, 900), QSize(800, 600), QSize(1254, 942)}) {
    Tamano(px.width(), px.height());
    const QSizeF ext = Twips::TamanoExterior(frm.get());
    const double W = ext.width(), H = ext.height();
    const double tol = 15.0;                   // one pixel
    const Twip pe = Medir(Control<CajaTexto>(*frm, "TxbPe"));
    EXPECT_NEAR(pe.ancho, 0.95 * W, tol);
    EXPECT_NEAR(pe.alto, 0.17 * H, tol);
    EXPECT_NEAR(pe.izq, 240, tol);
    EXPECT_NEAR(pe.arr, (H - pe.alto) / 90, tol);
    const double divisores[3] = {3.7, 2.04, 1.4};
    for (int i = 0; i < 3; ++i) {
      const Twip r = Medir(TxbRe(*frm)[i]);
      EXPECT_NEAR(r.ancho, 0.95 * W, tol);
      EXPECT_NEAR(r.arr, (H - r.alto) / divisores[i], tol) << i;
    }
    const Twip ln = Medir(Control<QLabel>(*frm, "LN"));
    EXPECT_NEAR(ln.arr, (H - Medir(TxbRe(*frm)[0]).alto) / 4.3, tol);
    EXPECT_NEAR(ln.ancho, 7935, tol);
    const Twip q = Medir(Control<QLabel>(*frm, "CuaInt"));
    EXPECT_NEAR(q.izq + q.ancho, W / 2, tol);  // bottom-right corner at the middle
    EXPECT_NEAR(q.arr + q.alto, H / 2, tol);
    const std::pair<QPushButton*, double> botones[] = {{Control<QPushButton>(*frm, "CmdSalir"), 6}, {Control<QPushButton>(*frm, "CmdGuaPre"), 2}, {Control<QPushButton>(*frm, "CmdHlp"), 1.2}};
    for (const auto& [b, d] : botones) {
      const Twip t = Medir(b);
      EXPECT_NEAR(t.ancho, 1815, tol);
      EXPECT_NEAR(t.izq, (W - t.ancho) / d, tol) << b->objectName().toStdString();
      EXPECT_NEAR(t.arr, (H - t.alto) / 1.14, tol);
    }
  }
}

TEST_F(Dimensiones, LaEtiquetaSeAsientaEnLaSegundaPasada) {
  FrmPr nueva(*mod, *plataforma);  // design sizes, no layout yet
  nueva.resize(1200, 900);
  ASSERT_NEAR(TxbRe(nueva)[0]->height() * 15.0, 1095, 15);
  const double H = Twips::TamanoExterior(&nueva).height();
  nueva.Dimensiones();
  EXPECT_NEAR(Control<QLabel>(nueva, "LN")->y() * 15.0, (H - 1095) / 4.3, 15);
  nueva.Dimensiones();
  EXPECT_NEAR(Control<QLabel>(nueva, "LN")->y() * 15.0, (H - TxbRe(nueva)[0]->height() * 15.0) / 4.3, 15);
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
