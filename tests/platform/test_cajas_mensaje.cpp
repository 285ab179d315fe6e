// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box of each style, answered with Enter as a user at the keyboard does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "comun/Usuario.h"
#include "platform/DialogosQt.h"
#include "ui/MarcoDeDialogo.h"

namespace {
// Enter goes to the default button: the first one of every style, so that Enter on
// "¿Guardar pregunta?" saves and Enter on a delete or print confirmation goes ahead.
TEST(CajasDeMensaje, EnterPulsaElPrimerBotonDeCadaEstilo) {
  const struct {
    int estilo;
    int respuesta;
  } casos[] = {{Estilo::Aceptar, Respuesta::Aceptar},
               {Estilo::StopAceptar, Respuesta::Aceptar},
               {Estilo::StopAceptarCancelar, Respuesta::Aceptar},
               {Estilo::PreguntaAceptarCancelar, Respuesta::Aceptar},
               {Estilo::PreguntaSiNo, Respuesta::Si},
               {Estilo::InformacionAceptar, Respuesta::Aceptar},
               {Estilo::InformacionAceptarCancelar, Respuesta::Aceptar}};
  DialogosQt dialogos(&MarcoDeDialogo);
  const QString pregunta = QStringLiteral("¿Guardar pregunta?");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estilo);
    bool mostrada = false;
    Usuario usuario({[&](QWidget* w) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      ASSERT_TRUE(caja);
      mostrada = true;
      // The key goes where the box put the focus, as a real key press does.
      QTest::keyClick(caja->focusWidget() ? caja->focusWidget() : caja, Qt::Key_Return);
      // A box that Enter did not close would hold the test: close it after a while.
      QTimer::singleShot(2000, caja, &QWidget::close);
    }});
    EXPECT_EQ(dialogos.MsgBox(pregunta, c.estilo), c.respuesta);
    EXPECT_TRUE(mostrada) << "no message box was shown";
  }
}
}  // namespace
