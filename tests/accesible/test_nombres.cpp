// What a screen reader is given for each control, as the program's state changes.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "store/Autoria.h"
#include "study/Estudio.h"

namespace {
struct Leido {
  QString nombre, descripcion;
};

// As the reader gets it: through the accessible interface, not the widget's properties.
Leido Oir(QObject* o) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
  if (!i) return {};
  return {i->text(QAccessible::Name), i->text(QAccessible::Description)};
}

class Lector : public Banco {
 protected:
  Lector() {
    frm->show();
    Esperar();
  }
  static void Esperar() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  CajaTexto* Caja(int i) const { return i == 0 ? frm->TxbPe : frm->TxbRe[i - 1]; }

  // The next window is shown for real, read, then handled by `despues`.
  void LeerVentana(const std::function<void(QDialog&)>& leer, const std::function<void(QDialog&)>& despues = {}) {
    dialogos->acciones.push_back([=](QDialog& d) {
      d.show();
      Esperar();
      leer(d);
      if (despues) despues(d);
    });
  }
  static void Elegir(QDialog& d, const QString& nombre) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    lista->setCurrentItem(lista->findItems(nombre, Qt::MatchExactly).value(0));
  }
};

TEST_F(Lector, BoxesAreNamedByModeAndCarryTheInstructionLine) {
  CrearTemario(QStringLiteral("t.pre"), 3);
  const QStringList preguntando{"Pregunta", "Respuesta 1", "Respuesta 2", "Respuesta 3"};
  const QStringList editando{"Pregunta", "Respuesta correcta", "Respuesta falsa uno", "Respuesta falsa dos"};

  ElegirEnLista(QStringLiteral("t.pre"));
  frm->estudio->MenSes_Click();
  Esperar();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Leido l = Oir(Caja(i));
    EXPECT_EQ(l.nombre, preguntando[i]);
    EXPECT_TRUE(l.descripcion.startsWith(Texto(13))) << l.descripcion.toStdString();
    if (i > 0) {
      EXPECT_TRUE(l.descripcion.contains(QStringLiteral("F%1").arg(i + 1)));
    }
  }
  frm->CmdSalir_Click();

  // Editing names what to type, in the instruction line's own words.
  ElegirEnLista(QStringLiteral("t.pre"));
  frm->autoria->MenAp_Click();
  ASSERT_EQ(frm->Modo, 2);
  Esperar();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Leido l = Oir(Caja(i));
    EXPECT_EQ(l.nombre, editando[i]);
    EXPECT_TRUE(Texto(10).contains(l.nombre));
    EXPECT_EQ(l.descripcion, Texto(10));
  }
  frm->CmdSalir_Click();

  // And back: a new session names the answers again.
  ElegirEnLista(QStringLiteral("t.pre"));
  frm->estudio->MenSes_Click();
  Esperar();
  EXPECT_EQ(Oir(frm->TxbRe[1]).nombre, preguntando[2]);
  EXPECT_TRUE(Oir(frm->TxbRe[1]).descripcion.startsWith(Texto(13)));
}

TEST_F(Lector, ChartNamesCountsAndBars) {
  CrearTemario(QStringLiteral("t.pre"), 5);
  mod->TemarioSesion = QStringLiteral("t.pre");
  mod->NumPreguntas = 6;
  mod->NumFallos = 2;
  bool leido = false;
  LeerVentana([&](QDialog& d) {
    const auto leer = [&](const char* n) { return Oir(d.findChild<QWidget*>(QLatin1String(n))); };
    EXPECT_EQ(leer("EtiF").nombre, "Fallos 2");
    EXPECT_EQ(leer("EtiA").nombre, "Aciertos 3");
    EXPECT_EQ(leer("CuadroErr").nombre, "Fallos 2");
    EXPECT_EQ(leer("CuadroErr").descripcion, "Barra roja: 2 de 5 respuestas");
    EXPECT_EQ(leer("CuadroAci").nombre, "Aciertos 3");
    EXPECT_EQ(leer("CuadroAci").descripcion, "Barra verde: 3 de 5 respuestas");
    // The button that has the focus says the whole chart.
    EXPECT_EQ(leer("CmdCan").nombre, Texto(8));
    EXPECT_EQ(leer("CmdCan").descripcion, Texto(55) + " Fallos 2, Aciertos 3");
    leido = true;
  });
  frm->estudio->MenGrf_Click();
  EXPECT_TRUE(leido);
}

TEST_F(Lector, DialogsSayWhatTheyAskAndTell) {
  CrearTemario(QStringLiteral("t.pre"), 1);
  Leido lista, veredicto, fin;
  LeerVentana([&](QDialog& d) { lista = Oir(d.findChild<QListWidget*>()); },
              [&](QDialog& d) { Elegir(d, QStringLiteral("t.pre")); });
  frm->estudio->MenSes_Click();
  EXPECT_EQ(lista.nombre, Texto(7));
  EXPECT_FALSE(lista.descripcion.isEmpty());

  QString dicho;
  LeerVentana([&](QDialog& d) {
    veredicto = Oir(d.findChild<QPushButton*>());
    dicho = d.findChild<QLabel*>(QStringLiteral("EtiEA"))->text().simplified();
  });
  LeerVentana([&](QDialog& d) { fin = Oir(d.findChild<QPushButton*>()); });
  frm->estudio->TxbRe_Click(frm->PosCorrecta - 1);
  EXPECT_FALSE(dicho.isEmpty());
  EXPECT_EQ(veredicto.descripcion, dicho);
  EXPECT_EQ(fin.descripcion, Texto(14));

  Leido nombre;
  LeerVentana([&](QDialog& d) { nombre = Oir(d.findChild<QWidget*>(QStringLiteral("CuaT"))); },
              [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("CmdCanc"))->click(); });
  frm->autoria->MenCT_Click();
  EXPECT_EQ(nombre.nombre, "Nombre del temario");
  EXPECT_EQ(nombre.descripcion, Texto(1));
}
}  // namespace
