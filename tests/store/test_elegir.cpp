// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser: what it lists, and that only the user's own choice chooses.
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "comun/Banco.h"
#include "store/FrmCuadroLista.h"

// The tests open FrmCuadroLista over syllabus files made beforehand and check which user actions
// put a name into mod->Temario and close the dialog. A click, a plain arrow or Space chooses at
// once, whereas focus, Ctrl with a movement key, Enter, Esc and Cancelar do not. Dialogs are shown
// without exec, so a test can send events and read the result directly.
class Elegir : public Banco {
 protected:
  // Gives the names in row order, so comparing the list checks the sorting as well as the
  // contents.
  QStringList Lista(FrmCuadroLista& d) {
    QStringList l;
    for (int i = 0; i < Control<QListWidget>(d, "CuadList")->count(); ++i)
      l << Control<QListWidget>(d, "CuadList")->item(i)->text();
    return l;
  }
};

TEST_F(Elegir, ListaLosTemariosEnOrdenAlfabetico) {
  // "Bio.PRE" tests that case is ignored both in the extension and in sorting; by character code
  // it would come before "arte.pre". The last three names must be left out: a hidden file, another
  // extension, and ".pre" that is not at the end.
  for (const char* n : {"zoo.pre", "Bio.PRE", "arte.pre", ".oculto.pre", "notas.txt", "historia.pre.bak"})
    CrearTemario(n, 1);
  FrmCuadroLista d(*mod, frm.get());
  EXPECT_EQ(Lista(d), QStringList({"arte.pre", "Bio.PRE", "zoo.pre"}));
  EXPECT_EQ(d.windowTitle(), "ZORVAL");
  EXPECT_EQ(Control<QLabel>(d, "Label1")->text(), "Elija un temario");
  EXPECT_EQ(Control<QPushButton>(d, "CmdCl")->text(), "Cancelar");
  EXPECT_TRUE(Control<QPushButton>(d, "CmdCl")->isDefault());
  EXPECT_TRUE(Control<QListWidget>(d, "CuadList")->selectedItems().isEmpty());
}

TEST_F(Elegir, UnClicEligeAlInstanteConLaCajaDelDisco) {
  CrearTemario("Bio.PRE", 1);
  CrearTemario("arte.pre", 1);
  mod->Temario = "";
  FrmCuadroLista d(*mod, frm.get());
  d.show();
  // Row 1 is "Bio.PRE", behind "arte.pre". The rectangle is in viewport coordinates, so the click
  // goes to the viewport and not to the list widget.
  const QRect r = Control<QListWidget>(d, "CuadList")->visualItemRect(Control<QListWidget>(d, "CuadList")->item(1));
  QTest::mouseClick(Control<QListWidget>(d, "CuadList")->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(mod->Temario, "Bio.PRE");
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Elegir, LaPrimeraFlechaEligeLaPrimeraEntrada) {
  CrearTemario("arte.pre", 1);
  CrearTemario("bio.pre", 1);
  FrmCuadroLista d(*mod, frm.get());
  d.show();
  Control<QListWidget>(d, "CuadList")->setFocus();
  // Lets pending focus events arrive, so that the checks below would see a choice made by focus.
  QApplication::processEvents();
  EXPECT_TRUE(Control<QListWidget>(d, "CuadList")->selectedItems().isEmpty());  // focus alone chooses nothing
  EXPECT_TRUE(d.isVisible());
  // With nothing chosen yet, Down goes to row 0, not row 1, and this first step already chooses.
  QTest::keyClick(Control<QListWidget>(d, "CuadList"), Qt::Key_Down);
  EXPECT_EQ(mod->Temario, "arte.pre");
}

TEST_F(Elegir, CtrlMueveLaEntradaActualSinElegirYEspacioEligeLaActual) {
  for (const char* n : {"Historia de España.pre", "Historia del arte.pre", "Historia universal.pre"})
    CrearTemario(n, 1);
  FrmCuadroLista d(*mod, frm.get());
  d.show();
  Control<QListWidget>(d, "CuadList")->setFocus();
  QTest::keyClick(Control<QListWidget>(d, "CuadList"), Qt::Key_Space);  // no current entry yet: nothing to choose
  EXPECT_TRUE(d.isVisible());
  // The steps build on each other: from no current entry Up goes to the last row, 2; Home gives 0,
  // Down 1, End 2, and the last Up leaves row 1 current.
  const struct {
    Qt::Key tecla;
    int fila;
  } pasos[] = {{Qt::Key_Up, 2}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_End, 2}, {Qt::Key_Up, 1}};
  for (const auto& p : pasos) {
    QTest::keyClick(Control<QListWidget>(d, "CuadList"), p.tecla, Qt::ControlModifier);
    EXPECT_EQ(Control<QListWidget>(d, "CuadList")->currentRow(), p.fila) << p.tecla;
    EXPECT_TRUE(Control<QListWidget>(d, "CuadList")->selectedItems().isEmpty());
    EXPECT_TRUE(d.isVisible());
  }
  // Without Ctrl, Space chooses row 1, where the steps ended. That is "Historia del arte.pre",
  // since the space in "Historia de España" sorts before the "l".
  QTest::keyClick(Control<QListWidget>(d, "CuadList"), Qt::Key_Space);
  EXPECT_EQ(mod->Temario, "Historia del arte.pre");
  EXPECT_FALSE(d.isVisible());
}

// Enter closes without choosing even with the focus in the list, in keeping with CmdCl being the
// default button.
TEST_F(Elegir, EnterEscYCancelarCierranSinEleccion) {
  CrearTemario("arte.pre", 1);
  const std::function<void(FrmCuadroLista&)> maneras[] = {
      [](FrmCuadroLista& d) { QTest::keyClick(Control<QListWidget>(d, "CuadList"), Qt::Key_Return); },
      [](FrmCuadroLista& d) { QTest::keyClick(Control<QListWidget>(d, "CuadList"), Qt::Key_Escape); },
      [](FrmCuadroLista& d) { QTest::mouseClick(Control<QPushButton>(d, "CmdCl"), Qt::LeftButton); },
  };
  for (const auto& cerrar : maneras) {
    mod->Temario = "";
    // Each way of closing needs a new dialog, as the one before has already been closed.
    FrmCuadroLista d(*mod, frm.get());
    d.show();
    Control<QListWidget>(d, "CuadList")->setFocus();
    cerrar(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(mod->Temario, "");
  }
}

TEST_F(Elegir, CarpetaSinTemariosDaListaVacia) {
  FrmCuadroLista d(*mod, frm.get());
  EXPECT_EQ(Control<QListWidget>(d, "CuadList")->count(), 0);
}
