// SPDX-License-Identifier: GPL-3.0-or-later
// The name dialog as a real modal window: keys, close box, focus, placement.
// Runs offscreen, or on a real display with a window manager (ZORVAL_PRUEBA_X11=1).
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "ui/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "ui/Twips.h"
#include "store/FrmImpBox.h"

namespace {
class VentanaNombre : public Banco {
 protected:
  VentanaNombre() {
    frm->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    QTest::qWait(300);  // the start-up size is set again once the frame is known
  }

  // Shows the dialog modally; usuario acts on it once it is up.
  void Mostrar(const std::function<void(FrmImpBox&)>& usuario) {
    FrmImpBox caja(*mod, frm.get());
    bool actuo = false;
    QTimer::singleShot(0, &caja, [&] {
      EXPECT_TRUE(QTest::qWaitForWindowActive(&caja));
      actuo = true;
      usuario(caja);
    });
    caja.exec();
    EXPECT_TRUE(actuo);
  }
};

TEST_F(VentanaNombre, LasTeclasYElCierreDanElResultado) {
  struct Caso {
    const char* nombre;
    std::function<void(FrmImpBox&)> usuario;
    QString esperado;
  } casos[] = {
      {"Enter presses Aceptar",
       [](FrmImpBox& d) {
         QTest::keyClicks(Control<QLineEdit>(d, "CuaT"), QStringLiteral("Geo grafia"));
         QTest::keyClick(Control<QLineEdit>(d, "CuaT"), Qt::Key_Return);
       },
       QStringLiteral("Geo grafia")},
      {"Esc presses Cancelar",
       [](FrmImpBox& d) {
         QTest::keyClicks(Control<QLineEdit>(d, "CuaT"), QStringLiteral("Geo"));
         QTest::keyClick(Control<QLineEdit>(d, "CuaT"), Qt::Key_Escape);
       },
       QString()},
      {"the close box leaves Temario", [](FrmImpBox& d) { d.close(); }, QStringLiteral("antes.pre")},
      {"at most 40 characters",
       [](FrmImpBox& d) {
         QTest::keyClicks(Control<QLineEdit>(d, "CuaT"), QString(45, QLatin1Char('a')));
         QTest::mouseClick(Control<QPushButton>(d, "CmdAcep"), Qt::LeftButton);
       },
       QString(40, QLatin1Char('a'))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    mod->Temario = QStringLiteral("antes.pre");
    Mostrar(c.usuario);
    EXPECT_EQ(mod->Temario, c.esperado);
  }
}

TEST_F(VentanaNombre, AbreConElFocoEnLaEntradaYTabEnOrden) {
  Mostrar([](FrmImpBox& d) {
    EXPECT_EQ(d.focusWidget(), Control<QLineEdit>(d, "CuaT"));
    const QWidget* orden[] = {Control<QPushButton>(d, "CmdAcep"), Control<QPushButton>(d, "CmdCanc"),
                              Control<QLineEdit>(d, "CuaT")};
    for (const QWidget* siguiente : orden) {
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(d.focusWidget(), siguiente);
    }
    Control<QPushButton>(d, "CmdCanc")->click();
  });
}

TEST_F(VentanaNombre, SeVeYSeColocaComoSeDiseno) {
  Mostrar([this](FrmImpBox& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ZORVAL"));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "fixed border";
    EXPECT_EQ(d.size(), QSize(263, 154));  // 3945 × 2310 twips
    EXPECT_EQ(Control<QLabel>(d, "Etiq")->text(), Texto(1));
    const QRect caja = Control<QLabel>(d, "Etiq")->contentsRect();
    EXPECT_LE(QFontMetrics(Control<QLabel>(d, "Etiq")->font())
                  .boundingRect(caja, Qt::TextWordWrap, Control<QLabel>(d, "Etiq")->text())
                  .height(),
              caja.height())
        << "the whole instruction is readable";
    EXPECT_EQ(Control<QPushButton>(d, "CmdAcep")->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(Control<QPushButton>(d, "CmdCanc")->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(Control<QPushButton>(d, "CmdAcep")->isDefault());
    // Centred on the main window's outer size, as if that window stood at the screen's corner.
    // The dialog is placed before the window manager frames it, with the frame of the last
    // window seen, so a real frame of another height may move it by a pixel or two.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      // The window manager frames it, then moves it, a moment later.
      (void)QTest::qWaitFor([&d] { return !d.windowHandle()->frameMargins().isNull(); }, 2000);
      QTest::qWait(500);
    }
    const QPoint esquina = d.frameGeometry().topLeft();
    const QSizeF W = Twips::TamanoExterior(frm.get()), w = Twips::TamanoExterior(&d);
    EXPECT_NEAR(esquina.x(), (W.width() - w.width()) / 2 / 15, 2.0);
    EXPECT_NEAR(esquina.y(), (W.height() - w.height()) / 2 / 15, 2.0);
    d.close();
  });
}

// The name dialog shown for real by the new-syllabus command.
TEST_F(VentanaNombre, TemarioNuevoPorLaVentanaReal) {
  for (const char* nombre : {"Geo 1", "Geografia"}) {
    dialogos->acciones.push_back([nombre](QDialog& d) {
      QTimer::singleShot(0, &d, [&d, nombre] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* caja = d.findChild<QLineEdit*>(QStringLiteral("CuaT"));
        EXPECT_TRUE(caja->text().isEmpty());
        QTest::keyClicks(caja, QString::fromUtf8(nombre));
        QTest::keyClick(caja, Qt::Key_Return);
      });
      d.exec();
    });
  }
  Disparar("MenCT");
  EXPECT_EQ(dialogos->mostrados.size(), 2u);
  EXPECT_EQ(mod->Temario, QStringLiteral("Geografia.pre"));
  EXPECT_EQ(frm->ModoActual(), Modo::Edicion);
  EXPECT_EQ(frm->focusWidget(), static_cast<QWidget*>(Control<CajaTexto>(*frm, "TxbPe")));
}
}  // namespace
