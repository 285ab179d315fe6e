// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPushButton>
#include <QTest>

#include "BancoEstudio.h"
#include "catalogue/Catalogo.h"
#include "ui/Twips.h"
#include "study/FrmGRF.h"
#include "study/FrmMB.h"
#include "study/FrmStp.h"

namespace {
// Builds the verdict box, the end box and the results chart directly on the main window, without
// going through the menus, and compares their texts, colours, pixel geometry and ways of closing
// with fixed expectations. Expected sizes come from twips, 15 to a pixel, and placement is worked
// out from the outer sizes of the main window and of the box. The closing test runs a session
// first, since it hands the chart that session's record.
class Cajas : public BancoEstudio {};

TEST_F(Cajas, TextosTamanoYLugarDelVeredicto) {
  frm->resize(900, 640);
  const QSizeF P = Twips::TamanoExterior(frm.get());
  FrmMB bien(frm.get(), 4);
  // The last argument is the place of the right answer, quoted at the end of the text: 2 here
  // gives "la 2".
  FrmMB mal(frm.get(), 5, 2);
  EXPECT_EQ(Control<QLabel>(bien, "EtiEA")->text(), QStringLiteral("Enhorabuena, respuesta correcta"));
  EXPECT_EQ(Control<QLabel>(mal, "EtiEA")->text(), QStringLiteral("Lo siento. La respuesta correcta es la 2"));
  EXPECT_EQ(Control<QPushButton>(mal, "CmdCC")->text(), Texto(8));
  EXPECT_EQ(mal.windowTitle(), QStringLiteral("ZORVAL"));
  EXPECT_EQ(mal.size(), QSize(299, 60));  // 4485 × 900 twips inside
  EXPECT_EQ(mal.palette().color(QPalette::Window), QColor(Qt::red));
  EXPECT_EQ(Control<QLabel>(mal, "EtiEA")->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(Control<QLabel>(mal, "EtiEA")->geometry(), QRect(8, 0, 289, 17));
  EXPECT_EQ(Control<QLabel>(mal, "Picture1")->geometry(), QRect(16, 24, 33, 33));
  EXPECT_EQ(Control<QPushButton>(mal, "CmdCC")->geometry(), QRect(144, 32, 81, 25));
  const QSizeF w = Twips::TamanoExterior(&mal);
  // The main window's outer size less the box's is divided by 1.9 across and 0.988 down. With 9880
  // twips to spare in height the top lands at 10000, so the box reaches 120 twips, 8 pixels, past
  // that height. The tolerance of 15 twips allows one pixel of rounding.
  EXPECT_NEAR(mal.x() * 15.0, (P.width() - w.width()) / 1.9, 15);
  EXPECT_NEAR(mal.y() * 15.0, (P.height() - w.height()) / 0.988, 15);
  // Only the main window's size counts, not where it stands.
  frm->move(frm->x() + 200, frm->y() + 120);
  FrmMB otra(frm.get(), 4);
  EXPECT_EQ(otra.pos(), mal.pos());
}

TEST_F(Cajas, TextosTamanoYLugarDelFin) {
  frm->resize(900, 640);
  const QSizeF P = Twips::TamanoExterior(frm.get());
  FrmStp fin(frm.get());
  EXPECT_EQ(Control<QLabel>(fin, "Etique")->text(), QStringLiteral("Fin de las preguntas."));
  EXPECT_EQ(Control<QPushButton>(fin, "CmdCel")->text(), Texto(8));
  EXPECT_EQ(fin.size(), QSize(390, 183));  // 5850 × 2745 twips inside
  EXPECT_EQ(fin.palette().color(QPalette::Window), QColor(0x80, 0x40, 0x00));
  EXPECT_EQ(Control<QLabel>(fin, "CuaStp")->palette().color(QPalette::Window), QColor(0, 0x80, 0));
  EXPECT_EQ(Control<QLabel>(fin, "CuaStp")->geometry(), QRect(8, 8, 177, 161));
  EXPECT_EQ(Control<QLabel>(fin, "Etique")->geometry(), QRect(200, 80, 177, 25));
  EXPECT_EQ(Control<QPushButton>(fin, "CmdCel")->geometry(), QRect(248, 136, 89, 33));
  const QSizeF w = Twips::TamanoExterior(&fin);
  EXPECT_NEAR(fin.x() * 15.0, (P.width() - w.width()) / 2, 15);
  EXPECT_NEAR(fin.y() * 15.0, (P.height() - w.height()) / 2, 15);
}

// Each box closes by its button, Enter, Esc and the title bar's close.
TEST_F(Cajas, CadaCuadroSeCierraDeTodasLasManeras) {
  CrearTemario(QStringLiteral("t.pre"), 0);
  HacerSesion(QStringLiteral("t.pre"));
  // Factories, not ready boxes: each way of closing gets a new box, so nothing left by one round
  // reaches the next. Three boxes by four ways make 12 rounds.
  const std::function<std::unique_ptr<QDialog>()> hacer[] = {
      [&] { return std::make_unique<FrmMB>(frm.get(), 4); }, [&] { return std::make_unique<FrmStp>(frm.get()); },
      [&] { return std::make_unique<FrmGRF>(RegistroSesion(), *mod, frm.get()); }};
  const std::function<void(QDialog&)> maneras[] = {
      [](QDialog& d) { d.findChild<QPushButton*>()->click(); }, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
      [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, [](QDialog& d) { d.close(); }};
  for (const auto& h : hacer) {
    for (int m = 0; m < 4; ++m) {
      auto d = h();
      SCOPED_TRACE(d->objectName().toStdString() + " " + std::to_string(m));
      QPushButton* boton = d->findChild<QPushButton*>();
      ASSERT_NE(boton, nullptr);
      // Return is sent to the dialog and not to the button, so it closes the box through this
      // default button.
      EXPECT_TRUE(boton->isDefault());
      EXPECT_EQ(boton->text(), Texto(8));
      // The two hints are masked together, so either one being set fails the check.
      EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
      d->show();
      maneras[m](*d);
      EXPECT_FALSE(d->isVisible());
    }
  }
}
}  // namespace
