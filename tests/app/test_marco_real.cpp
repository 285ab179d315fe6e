// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under a real window manager: the frame that openbox changes after the
// Resize event of a maximise or restore. Runs only on a real display (ZORVAL_PRUEBA_X11=1).
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"

namespace {
// The frame as the window manager states it, read apart from Qt: left, right, top, bottom.
QMargins MarcoSegunXprop(const QWidget* v) {
  QProcess p;
  p.start(QStringLiteral("xprop"),
          {QStringLiteral("-id"), QString::number(v->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
  if (!p.waitForFinished(5000)) return {};
  const QString salida = QString::fromLatin1(p.readAllStandardOutput());
  const QStringList n = salida.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (n.size() != 4) return {};
  return QMargins(n[0].trimmed().toInt(), n[2].trimmed().toInt(), n[1].trimmed().toInt(), n[3].trimmed().toInt());
}

// The controls against the layout formulas for the outer size W × H (in twips), within a pixel.
void ComprobarDisposicion(const FrmPr& f, double W, double H, const char* cuando, int vez) {
  const auto px = [](double twips) { return twips / 15.0; };
  EXPECT_NEAR(Control<CajaTexto>(f, "TxbPe")->width(), px(0.95 * W), 1.01) << cuando << ' ' << vez;
  EXPECT_NEAR(TxbRe(f)[2]->height(), px(0.17 * H), 1.01) << cuando << ' ' << vez;
  EXPECT_NEAR(TxbRe(f)[2]->y(), px((H - TxbRe(f)[2]->height() * 15.0) / 1.4), 1.01) << cuando << ' ' << vez;
  EXPECT_NEAR(Control<QPushButton>(f, "CmdHlp")->x(), px((W - 1815) / 1.2), 1.01) << cuando << ' ' << vez;
  EXPECT_NEAR(Control<QPushButton>(f, "CmdSalir")->y(), px((H - 495) / 1.14), 1.01) << cuando << ' ' << vez;
  EXPECT_NEAR(Control<QLabel>(f, "CuaInt")->x() + Control<QLabel>(f, "CuaInt")->width(), px(W / 2), 1.01)
      << cuando << ' ' << vez;
}
}  // namespace

class MarcoReal : public Banco {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    QTest::qWait(400);
  }

  // Waits for the size and the frame to settle, then checks against the frame xprop reports.
  void Asentar(const char* cuando, int vez) {
    QSize antes;
    QMargins marcoAntes{-1, -1, -1, -1};
    for (int i = 0; i < 40; ++i) {  // stable for 3 looks of 50 ms in a row
      QTest::qWait(50);
      const QMargins m = MarcoSegunXprop(frm.get());
      if (frm->size() == antes && m == marcoAntes && i >= 3) break;
      antes = frm->size();
      marcoAntes = m;
    }
    const QMargins m = MarcoSegunXprop(frm.get());
    const double W = (frm->width() + m.left() + m.right()) * 15.0;
    const double H = (frm->height() + m.top() + m.bottom()) * 15.0;
    ComprobarDisposicion(*frm, W, H, cuando, vez);
  }
};

TEST_F(MarcoReal, AlArrancarTieneYaSuTamanoExterior) {
  const QRect pantalla = frm->screen()->geometry();
  const QMargins m = MarcoSegunXprop(frm.get());
  EXPECT_NEAR(frm->width() + m.left() + m.right(), 0.98 * pantalla.width(), 1.01);
  EXPECT_NEAR(frm->height() + m.top() + m.bottom(), 0.92 * pantalla.height(), 1.01);
}

// The title bar's sizes go with the window, the large ones once it is painted: all are there.
TEST_F(MarcoReal, ElIconoDeLaVentanaLlevaTodosSusTamanos) {
  QProcess p;
  p.start(QStringLiteral("xprop"),
          {QStringLiteral("-id"), QString::number(frm->winId()), QStringLiteral("_NET_WM_ICON")});
  ASSERT_TRUE(p.waitForFinished(5000));
  const QString salida = QString::fromUtf8(p.readAllStandardOutput());
  for (int lado : {16, 32, 48, 64, 128})
    EXPECT_TRUE(salida.contains(QStringLiteral("Icon (%1 x %1)").arg(lado))) << lado;
}

TEST_F(MarcoReal, MaximizarYRestaurarNueveVecesDejanLaDisposicionExacta) {
  const QSize normal = frm->size();
  for (int vez = 1; vez <= 9; ++vez) {
    frm->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->isMaximized() && frm->size() != normal; }, 3000)) << vez;
    Asentar("maximised", vez);
    frm->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->isMaximized() && frm->size() == normal; }, 3000)) << vez;
    Asentar("restored", vez);
  }
}
