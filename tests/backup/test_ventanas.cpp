// SPDX-License-Identifier: GPL-3.0-or-later
// A backup clicked through the real input and message boxes, as a user meets them.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "backup/Disquete.h"
#include "comun/Usuario.h"
#include "platform/DialogosQt.h"
#include "ui/MarcoDeDialogo.h"

namespace {
// Both tests start the backup through the MenCopTot menu and answer its boxes with steps handed to
// Usuario. A step checks that the widget is the kind of box it expects, records what the box shows
// in vistos, and only then sends real key or mouse events, so the record holds the state before
// the answer. The fixture supplies the Qt dialogs and a temporary folder as the drive; afterwards
// the tests compare vistos and that folder.
Usuario::Paso Escribir(const QString& texto, std::vector<QString>* vistos) {
  return [texto, vistos](QWidget* w) {
    auto* d = qobject_cast<QInputDialog*>(w);
    if (!d) {
      ADD_FAILURE() << "expected the input box";
      w->close();
      return;
    }
    vistos->push_back(d->windowTitle() + "|" + d->labelText() + "|" + d->findChild<QLineEdit*>()->text());
    QTest::keyClicks(d->findChild<QLineEdit*>(), texto);
    QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
  };
}

Usuario::Paso Pulsar(QMessageBox::StandardButton boton, std::vector<QString>* vistos) {
  return [boton, vistos](QWidget* w) {
    auto* m = qobject_cast<QMessageBox*>(w);
    if (!m) {
      ADD_FAILURE() << "expected a message box";
      w->close();
      return;
    }
    vistos->push_back(m->windowTitle() + "|" + m->text());
    QTest::mouseClick(m->button(boton), Qt::LeftButton);
  };
}

class CopiaEnVentanas : public Banco {
 protected:
  // Banco and unidad are built before this body runs, so the form exists and the path is ready to
  // export.
  CopiaEnVentanas() {
    plataforma->dialogos = std::make_unique<DialogosQt>(&MarcoDeDialogo);
    qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad.path()));
    frm->show();
  }
  // The variable belongs to the whole process, so a later test would otherwise inherit a folder
  // already removed.
  ~CopiaEnVentanas() override { qunsetenv("ZORVAL_UNIDAD_A"); }
  QTemporaryDir unidad;
  std::vector<QString> vistos;
};

TEST_F(CopiaEnVentanas, LetraMalEscritaSePreguntaOtraVezYLuegoSeCopia) {
  CrearTemario("historia.pre", 2);
  Usuario u({Escribir("a:", &vistos), Escribir("a", &vistos), Pulsar(QMessageBox::Ok, &vistos)});
  Disparar("MenCopTot");
  EXPECT_TRUE(u.Terminado());
  const QString pregunta = "ZORVAL|" + Texto(44) + "|";  // no answer filled in
  // The second "a:" free prompt shows that the rejected answer is not carried over.
  EXPECT_EQ(vistos, (std::vector<QString>{pregunta, pregunta, "ZORVAL|" + Texto(15)}));
  EXPECT_EQ(Contenido(unidad.filePath("historia.pre")), Leer("historia.pre"));
}

TEST_F(CopiaEnVentanas, CancelarEnElDisqueteNoCopia) {
  CrearTemario("historia.pre", 1);
  Usuario u({Escribir("A", &vistos), Pulsar(QMessageBox::Cancel, &vistos)});
  Disparar("MenCopTot");
  EXPECT_TRUE(u.Terminado());
  EXPECT_EQ(vistos.size(), 2u);
  EXPECT_TRUE(Listado(unidad.path()).isEmpty());
}
}  // namespace
