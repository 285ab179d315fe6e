// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is given for each control, as the program's state changes.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "app/Accesibilidad.h"
#include "store/Autoria.h"
#include "formato/RegPregunta.h"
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
  CajaTexto* Caja(int i) const { return i == 0 ? Control<CajaTexto>(*frm, "TxbPe") : TxbRe(*frm)[i - 1]; }

  // The next window is shown for real, read, then handled by `despues`.
  void LeerVentana(const std::function<void(QDialog&)>& leer, const std::function<void(QDialog&)>& despues = {}) {
    dialogos->acciones.push_back([=](QDialog& d) {
      d.show();
      Esperar();
      leer(d);
      if (despues) despues(d);
    });
  }
  using Banco::Elegir;
  static void Elegir(QDialog& d, const QString& nombre) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    lista->setCurrentItem(lista->findItems(nombre, Qt::MatchExactly).value(0));
  }
};

TEST_F(Lector, CajasNombradasSegunElModoConLaLineaDeInstrucciones) {
  CrearTemario(QStringLiteral("t.pre"), 3);
  const QStringList preguntando{"Pregunta", "Respuesta 1", "Respuesta 2", "Respuesta 3"};
  const QStringList editando{"Pregunta", "Respuesta correcta", "Respuesta falsa uno", "Respuesta falsa dos"};

  Elegir(QStringLiteral("t.pre"));
  Disparar("MenSes");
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
  Elegir(QStringLiteral("t.pre"));
  Disparar("MenAp");
  ASSERT_EQ(frm->ModoActual(), Modo::Edicion);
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
  Elegir(QStringLiteral("t.pre"));
  Disparar("MenSes");
  Esperar();
  EXPECT_EQ(Oir(TxbRe(*frm)[1]).nombre, preguntando[2]);
  EXPECT_TRUE(Oir(TxbRe(*frm)[1]).descripcion.startsWith(Texto(13)));
}

// What the question box adds to its text: a reader speaks only the line at the caret.
TEST(Planteamiento, InstruccionYLuegoCadaRespuestaTrasSuTecla) {
  const QString i = QStringLiteral("Elija:");
  const struct {
    QString enunciado;
    bool cabe;
    QStringList respuestas;
    QString oido;
  } casos[] = {
      {"¿Dos y dos?", true, {"Cuatro   ", "Tres", "Cinco"}, "Elija: F2: Cuatro. F3: Tres. F4: Cinco."},
      // Its own full stop or question mark is kept, not doubled; a line break is a blank.
      {"¿Dos y dos?", true, {"Cuatro.", "¿Tres?", "Cin\r\nco"}, "Elija: F2: Cuatro. F3: ¿Tres? F4: Cin co."},
      // A blank answer is no answer to hear.
      {"¿Dos y dos?", true, {"Cuatro", "   ", "Cinco"}, "Elija: F2: Cuatro. F4: Cinco."},
      // A question the box shows on more than one line is said whole first.
      {"Una pregunta\nlarga   ", false, {"A", "B", "C"}, "Una pregunta larga Elija: F2: A. F3: B. F4: C."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oido.toStdString());
    EXPECT_EQ(NombresAccesibles::Planteamiento(i, c.enunciado, c.cabe, c.respuestas), c.oido);
  }
}

TEST_F(Lector, LaPreguntaDiceLasRespuestasEnElOrdenDePantallaConSusTeclas) {
  RegPregunta corta, larga;
  corta.Enunciado = RegPregunta::Ajustar(QStringLiteral("¿Capital de Italia?"));
  larga.Enunciado = RegPregunta::Ajustar(QString(400, QLatin1Char('x')).replace(3, 1, QLatin1Char(' ')));
  for (RegPregunta* r : {&corta, &larga}) {
    r->Correcta = RegPregunta::Ajustar(QStringLiteral("Roma"));
    r->Falsa1 = RegPregunta::Ajustar(QStringLiteral("Milán"));
    r->Falsa2 = RegPregunta::Ajustar(QStringLiteral("Turín"));
  }
  CrearTemario(QStringLiteral("t.pre"), {corta, larga});
  Elegir(QStringLiteral("t.pre"));
  Disparar("MenSes");
  Esperar();
  const auto esperado = [this](const QString& delante) {
    QString t = delante + Texto(13);
    for (int i = 0; i < 3; ++i)
      t += QStringLiteral(" F%1: %2.").arg(i + 2).arg(TxbRe(*frm)[i]->toPlainText().trimmed());
    return t;
  };
  EXPECT_EQ(Oir(Control<CajaTexto>(*frm, "TxbPe")).descripcion, esperado(QString()));

  dialogos->acciones.push_back([](QDialog&) {});  // the verdict, closed
  QTest::keyClick(frm.get(), Qt::Key_F2);
  Esperar();
  ASSERT_EQ(PreguntaActual().NumPreg, 2);
  EXPECT_EQ(Oir(Control<CajaTexto>(*frm, "TxbPe")).descripcion,
            esperado(larga.Enunciado.simplified() + QLatin1Char(' ')));
}

// No screen reader: the focus stays where the user left it, but not on a button, which Enter
// would press (the Orca test covers the other side, as only a real reader turns
// accessibility on).
TEST_F(Lector, SinLectorLasPreguntasSoloQuitanElFocoAUnBoton) {
  ASSERT_FALSE(QAccessible::isActive());
  CrearTemario(QStringLiteral("t.pre"), 2);
  Control<QPushButton>(*frm, "CmdHlp")->setFocus();
  Elegir(QStringLiteral("t.pre"));
  Disparar("MenSes");
  Esperar();
  EXPECT_EQ(frm->focusWidget(), Control<CajaTexto>(*frm, "TxbPe"));
  TxbRe(*frm)[1]->setFocus();
  dialogos->acciones.push_back([](QDialog&) {});  // the verdict, closed
  QTest::keyClick(frm.get(), Qt::Key_F3);
  Esperar();
  ASSERT_EQ(PreguntaActual().NumPreg, 2);
  EXPECT_EQ(frm->focusWidget(), TxbRe(*frm)[1]);
}

TEST_F(Lector, ElGraficoNombraCuentasYBarras) {
  CrearTemario(QStringLiteral("t.pre"), 5);
  HacerSesion(QStringLiteral("t.pre"), {2, 5});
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
  Disparar("MenGrf");
  EXPECT_TRUE(leido);
}

TEST_F(Lector, LosDialogosDicenLoQuePreguntanYAvisan) {
  CrearTemario(QStringLiteral("t.pre"), 1);
  Leido lista, veredicto, fin;
  LeerVentana([&](QDialog& d) { lista = Oir(d.findChild<QListWidget*>()); },
              [&](QDialog& d) { Elegir(d, QStringLiteral("t.pre")); });
  Disparar("MenSes");
  EXPECT_EQ(lista.nombre, Texto(7));
  EXPECT_FALSE(lista.descripcion.isEmpty());

  QString dicho;
  LeerVentana([&](QDialog& d) {
    veredicto = Oir(d.findChild<QPushButton*>());
    dicho = d.findChild<QLabel*>(QStringLiteral("EtiEA"))->text().simplified();
  });
  LeerVentana([&](QDialog& d) { fin = Oir(d.findChild<QPushButton*>()); });
  Contestar(true);
  EXPECT_FALSE(dicho.isEmpty());
  EXPECT_EQ(veredicto.descripcion, dicho);
  EXPECT_EQ(fin.descripcion, Texto(14));

  Leido nombre;
  LeerVentana([&](QDialog& d) { nombre = Oir(d.findChild<QWidget*>(QStringLiteral("CuaT"))); },
              [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("CmdCanc"))->click(); });
  Disparar("MenCT");
  EXPECT_EQ(nombre.nombre, "Nombre del temario");
  EXPECT_EQ(nombre.descripcion, Texto(1));
}
}  // namespace
