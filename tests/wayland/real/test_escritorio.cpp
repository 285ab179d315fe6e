// SPDX-License-Identifier: GPL-3.0-or-later
// The real windows on a Wayland desktop (weston, started by weston.sh). Weston's headless backend
// has no input devices and no way to inject any, so keys are given as the bench gives them, to the
// real windows and through the program's own handlers. A question session goes through every kind
// of window the program opens: a message box, the chooser, the verdict and end boxes, the chart.
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "comun/Banco.h"
#include "platform/DialogosQt.h"
#include "ui/MarcoDeDialogo.h"

namespace {
QString Ejecutar(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  p.start(programa, argumentos);
  p.waitForFinished(5000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int Campo(const QString& texto, const QString& patron) {
  const auto m = QRegularExpression(patron).match(texto);
  return m.hasMatch() ? m.captured(1).toInt() : -99999;
}

// A window as the X server has it, and the frame window the window manager put it in.
struct EnX {
  QRect cliente, marco;
  QPoint pedido;  // the place the program asked for (WM_NORMAL_HINTS)
};

QRect Xwininfo(const QString& id) {
  const QString s = Ejecutar(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  return {Campo(s, QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")),
          Campo(s, QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")), Campo(s, QStringLiteral("Width:\\s+(\\d+)")),
          Campo(s, QStringLiteral("Height:\\s+(\\d+)"))};
}

EnX MedirEnX(const QWidget* w) {
  const QString id = QString::number(w->winId());
  EnX x;
  x.cliente = Xwininfo(id);
  const auto padre =
      QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)"))
          .match(Ejecutar(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), id}));
  if (padre.hasMatch()) x.marco = Xwininfo(padre.captured(1));
  const QString pistas =
      Ejecutar(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
  x.pedido = {Campo(pistas, QStringLiteral("specified location: (-?\\d+), -?\\d+")),
              Campo(pistas, QStringLiteral("specified location: -?\\d+, (-?\\d+)"))};
  return x;
}

struct Visto {
  QString nombre;
  bool delPrincipal = false;  // transient for the main window
  QSize interior;
  QMargins marco;  // as the platform reports it to Qt
  EnX x;
};

QString Texto(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Escritorio : public Banco {
 protected:
  Escritorio() {
    plataforma->dialogos = std::make_unique<DialogosQt>(&MarcoDeDialogo);  // the real boxes, not the scripted ones
    dialogos = nullptr;
    enX_ = QGuiApplication::platformName() == QLatin1String("xcb");
  }

  void Mostrar() {
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get(), 10000)) << "weston did not show the main window";
    QTest::qWait(400);  // the start-up size is set again once the frame is known
  }

  // Answers every window the program opens, once weston shows it: the chooser takes the first
  // syllabus by the arrow key, the chart closes with Esc, every other box with Enter.
  void Conducir() {
    conductor_ = new QTimer(frm.get());
    QObject::connect(conductor_, &QTimer::timeout, frm.get(), [this] {
      QWidget* d = QApplication::activeModalWidget();
      // A window made on the stack may take the address of the last one.
      if (!d || d->property("conducida").toBool() || !d->windowHandle() || !d->windowHandle()->isExposed()) return;
      d->setProperty("conducida", true);
      conductor_->stop();
      QTest::qWait(300);  // placed and framed
      Visto v;
      v.nombre = qobject_cast<QMessageBox*>(d) ? QStringLiteral("QMessageBox") : d->objectName();
      v.delPrincipal = d->windowHandle()->transientParent() == frm->windowHandle();
      v.interior = d->size();
      v.marco = d->windowHandle()->frameMargins();
      if (enX_) v.x = MedirEnX(d);
      vistos.push_back(v);
      if (auto* lista = d->findChild<QListWidget*>(QStringLiteral("CuadList"))) QTest::keyClick(lista, Qt::Key_Down);
      else
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d,
                        v.nombre == QLatin1String("FrmGRF") ? Qt::Key_Escape : Qt::Key_Return);
      if (d->isVisible()) {
        ADD_FAILURE() << v.nombre.toStdString() << " did not close by its key";
        d->close();
      }
      conductor_->start();
    });
    conductor_->start(20);
  }

  // The chart asked for before any session, a session of n questions answered with F2, the chart.
  void Sesion(int n) {
    CrearTemario(QStringLiteral("Historia.pre"), n);
    Conducir();
    Disparar("MenGrf");
    Disparar("MenSes");
    ASSERT_EQ(frm->ModoActual(), Modo::Preguntas) << "the chooser did not start the session";
    for (int i = 0; i < n && frm->ModoActual() == Modo::Preguntas; ++i) QTest::keyClick(frm.get(), Qt::Key_F2);
    EXPECT_EQ(frm->ModoActual(), Modo::Reposo) << "the session did not end";
    EXPECT_EQ(RegistroSesion().NumPreguntas, n + 1);
    EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("Historia.pre"));
    Disparar("MenGrf");
    conductor_->stop();

    std::vector<QString> nombres;
    for (const Visto& v : vistos) {
      nombres.push_back(v.nombre);
      // On Wayland only a dialog of its parent is placed over it; on X11 it also keeps it on top.
      EXPECT_TRUE(v.delPrincipal) << v.nombre.toStdString() << " is not a dialog of the main window";
    }
    std::vector<QString> esperados = {QStringLiteral("QMessageBox"), QStringLiteral("FrmCuadroLista")};
    for (int i = 0; i < n; ++i) esperados.push_back(QStringLiteral("FrmMB"));
    esperados.push_back(QStringLiteral("FrmStp"));
    esperados.push_back(QStringLiteral("FrmGRF"));
    EXPECT_EQ(nombres, esperados);
  }

  std::vector<Visto> vistos;
  bool enX_ = false;
  QTimer* conductor_ = nullptr;
};

TEST_F(Escritorio, SoloConWaylandUnaSesionLlegaAlFinal) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
  Mostrar();
  Sesion(3);
  // The compositor places every window; the sizes stay the layout's, with the frame Qt draws.
  auto exterior = [](QSize interior, QMargins m) {
    return interior + QSize(m.left() + m.right(), m.top() + m.bottom());
  };
  const QMargins m = frm->windowHandle()->frameMargins();
  const QSize principal = exterior(frm->size(), m);
  const QRect pantalla = frm->screen()->geometry();
  std::printf("main window %dx%d inside a frame of %d,%d,%d,%d on a %dx%d screen\n", frm->width(), frm->height(),
              m.left(), m.top(), m.right(), m.bottom(), pantalla.width(), pantalla.height());
  EXPECT_NEAR(principal.width(), 0.98 * pantalla.width(), 1.0);
  EXPECT_NEAR(principal.height(), 0.92 * pantalla.height(), 1.0);
  for (const Visto& v : vistos) {
    if (v.nombre == QLatin1String("FrmMB")) {
      EXPECT_EQ(v.interior, QSize(299, 60));
    }
    if (v.nombre == QLatin1String("FrmGRF")) {
      const QSize grafico = exterior(v.interior, v.marco);
      EXPECT_NEAR(grafico.width(), 0.65 * principal.width(), 1.0);
      EXPECT_NEAR(grafico.height(), 0.75 * principal.height(), 1.0);
    }
  }
}

// Weston's X window manager sets no _NET_FRAME_EXTENTS, so Qt reports no frame and the program
// takes the client area for the outer size. Weston places a window by the position it asked for
// when it has no parent; a dialog (transient for the main window) is placed by weston's shell at a
// place of its own. The position an X window manager reads from the window is checked for
// every dialog; where weston put each is printed.
TEST_F(Escritorio, ConXWaylandLosDialogosPidenSuLugarEnLaDisposicion) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  Mostrar();
  const EnX principal = MedirEnX(frm.get());
  EXPECT_EQ(frm->windowHandle()->frameMargins(), QMargins()) << "weston now reports its frames";
  Sesion(2);
  const double W = principal.cliente.width(), H = principal.cliente.height();
  struct Formula {
    double dx, dy;
  };
  const std::map<QString, Formula> formulas = {{QStringLiteral("FrmCuadroLista"), {2, 2}},
                                               {QStringLiteral("FrmMB"), {1.9, 0.988}},
                                               {QStringLiteral("FrmStp"), {2, 2}},
                                               {QStringLiteral("FrmGRF"), {2, 2}}};
  for (const Visto& v : vistos) {
    SCOPED_TRACE(v.nombre.toStdString());
    std::printf("%s: %dx%d, asked for %d,%d, weston put its frame at %s and the window at %s\n",
                v.nombre.toLatin1().constData(), v.x.cliente.width(), v.x.cliente.height(), v.x.pedido.x(),
                v.x.pedido.y(), Texto(v.x.marco).toLatin1().constData(), Texto(v.x.cliente).toLatin1().constData());
    const auto f = formulas.find(v.nombre);
    if (f == formulas.end()) continue;
    const double w = v.x.cliente.width(), h = v.x.cliente.height();
    EXPECT_NEAR(v.x.pedido.x(), (W - w) / f->second.dx, 1.0);
    EXPECT_NEAR(v.x.pedido.y(), (H - h) / f->second.dy, 1.0);
    if (v.nombre == QLatin1String("FrmGRF")) {
      EXPECT_NEAR(w, 0.65 * W, 1.0);
      EXPECT_NEAR(h, 0.75 * H, 1.0);
    }
  }
}
}  // namespace
