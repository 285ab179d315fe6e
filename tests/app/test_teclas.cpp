// SPDX-License-Identifier: GPL-3.0-or-later
// Enter on the main window's buttons, and the confirmation that lets running typing pass.
// (Esc and F2 beside an open menu are tried in the real windows: teclas_x11.sh.)
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"
#include "platform/DialogosQt.h"
#include "ui/MarcoDeDialogo.h"

class Teclas : public Banco {
 protected:
  void SetUp() override {
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    Control<QPushButton>(*frm, "CmdHlp")->setFocus();
  }
};

TEST_F(Teclas, IntroPulsaElBotonConElFoco) {
  // Editing: Enter on Guardar pregunta asks to save; on the help button, help for editing.
  frm->ActivarMenus(false);
  PonerModo(Modo::Edicion);
  Control<QPushButton>(*frm, "CmdGuaPre")->setEnabled(true);
  Control<QPushButton>(*frm, "CmdGuaPre")->show();
  mod->Temario = "nuevo.pre";
  dialogos->respuestas.push_back(Respuesta::No);
  Control<QPushButton>(*frm, "CmdGuaPre")->setFocus();
  QTest::keyClick(Control<QPushButton>(*frm, "CmdGuaPre"), Qt::Key_Return);
  EXPECT_EQ(UltimoMensaje().texto, "¿Guardar pregunta?");
  Control<QPushButton>(*frm, "CmdHlp")->setFocus();
  QTest::keyClick(Control<QPushButton>(*frm, "CmdHlp"), Qt::Key_Enter);
  ASSERT_FALSE(visor->peticiones.empty());
  EXPECT_EQ(visor->peticiones.back().contexto, 120);
  // A text box keeps Enter for a new line.
  Control<CajaTexto>(*frm, "TxbPe")->show();
  Control<CajaTexto>(*frm, "TxbPe")->setEnabled(true);
  Control<CajaTexto>(*frm, "TxbPe")->setReadOnly(false);
  Control<CajaTexto>(*frm, "TxbPe")->setFocus();
  QTest::keyClick(Control<CajaTexto>(*frm, "TxbPe"), Qt::Key_Return);
  EXPECT_EQ(frm->ModoActual(), Modo::Edicion);
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), "\n");
  // Idle: Enter on Salir ends the program.
  frm->CmdSalir_Click();
  Control<QPushButton>(*frm, "CmdSalir")->setFocus();
  EsperarFin([&] { QTest::keyClick(Control<QPushButton>(*frm, "CmdSalir"), Qt::Key_Return); });
}

namespace {
// Presses key on the message box on screen after ms, and records whether it was still open.
void PulsarEnLaCaja(int ms, Qt::Key key, std::vector<bool>* abierta) {
  QTimer::singleShot(ms, [key, abierta] {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    abierta->push_back(caja != nullptr);
    if (caja) QTest::keyClick(caja->focusWidget() ? caja->focusWidget() : caja, key);
  });
}
}  // namespace

TEST(ConfirmacionProtegida, LasTeclasSeguidasNoLaRespondenYUnaTrasLaPausaSi) {
  DialogosQt dialogos(&MarcoDeDialogo);
  std::vector<bool> abierta;
  // Typing that runs on for longer than the pause (a blank, a mnemonic letter, Enter), then a
  // deliberate Enter once the keyboard has been quiet for the pause.
  int t = 50;
  for (const Qt::Key k : {Qt::Key_Space, Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
    PulsarEnLaCaja(t, k, &abierta);
    t += 200;
  }
  PulsarEnLaCaja(t + DialogosQt::PausaTeclasMs + 300, Qt::Key_Return, &abierta);
  const int r = dialogos.MsgBoxConfirmar("¿Borrar?", Estilo::PreguntaAceptarCancelar);
  EXPECT_EQ(r, Respuesta::Aceptar);
  EXPECT_EQ(abierta, std::vector<bool>(6, true));  // every typed key found it open
  // An ordinary box takes its key at once.
  abierta.clear();
  PulsarEnLaCaja(50, Qt::Key_Escape, &abierta);
  EXPECT_EQ(dialogos.MsgBox("Aviso", Estilo::PreguntaAceptarCancelar), Respuesta::Cancelar);
}
