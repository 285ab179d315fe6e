// SPDX-License-Identifier: GPL-3.0-or-later
// Help requests from the main window: which topic each way opens, in every mode; the About box.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <set>

#include "Version.h"
#include "app/Ayuda.h"
#include "ui/CajaTexto.h"
#include "comun/Banco.h"
#include "help/Espera.h"
#include "ui/Colores.h"
#include "platform/VisorAyudaProceso.h"
#include "visor/VisorAyudaQt.h"

namespace {
class AyudaPr : public Banco {
 protected:
  // The window as each mode leaves it, entered the way the commands do.
  void PonerModo(int modo, bool repaso = false) {
    if (!repaso) return Banco::PonerModo(static_cast<Modo>(modo));
    // A review of the one question just failed.
    Banco::PonerModo(Modo::Reposo);
    CrearTemario(QStringLiteral("repaso.pre"), 1);
    HacerSesion(QStringLiteral("repaso.pre"), {1});
    Disparar("MenRepFal");
    ASSERT_TRUE(PreguntaActual().RepasoFalladas);
  }

  const VisorAyudaRegistro::Peticion& Ultima() const {
    static const VisorAyudaRegistro::Peticion ninguna{};
    return visor->peticiones.empty() ? ninguna : visor->peticiones.back();
  }
  // The topic the last request opened in the registered help file; -1 if it was something else.
  int UltimoTema() const {
    const auto& p = Ultima();
    return p.operacion == "tema" && p.archivo == frm->ArchivoAyuda() ? p.contexto : -1;
  }
  int F1En(QWidget* w) {
    const size_t antes = visor->peticiones.size();
    QTest::keyClick(w, Qt::Key_F1);
    return visor->peticiones.size() == antes + 1 ? UltimoTema() : -1;
  }
};

TEST_F(AyudaPr, ElArchivoDeAyudaEsElDeLaCarpetaDelPrograma) {
  EXPECT_EQ(frm->ArchivoAyuda(), mod->RutaApl + "ZORVAL.HLP");
  EXPECT_EQ(F1En(Control<QPushButton>(*frm, "CmdHlp")), 1);
}

TEST_F(AyudaPr, BotonAyudaAbreElTemaDelModoYVuelveAlUno) {
  const struct {
    int modo;
    bool repaso;
    int tema;
  } casos[] = {{0, false, Contexto::Reposo},
               {1, false, Contexto::Responder},
               {1, true, Contexto::Responder},
               {2, false, Contexto::Escribir},
               {0, false, Contexto::Reposo}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "modo " << c.modo << " repaso " << c.repaso);
    PonerModo(c.modo, c.repaso);
    const size_t antes = visor->peticiones.size();
    // While the request runs, CmdHlp carries the mode's number; the viewer has it on return.
    Control<QPushButton>(*frm, "CmdHlp")->click();
    ASSERT_EQ(visor->peticiones.size(), antes + 1);
    EXPECT_EQ(UltimoTema(), c.tema);
    EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->property("ContextoAyuda").toInt(), 1);
    EXPECT_EQ(F1En(Control<QPushButton>(*frm, "CmdHlp")), 1);
    EXPECT_EQ(frm->ModoActual(), static_cast<Modo>(c.modo));
  }
}

TEST_F(AyudaPr, VersionAbreSuTemaDondeEsteElFoco) {
  for (int modo : {0, 1, 2}) {
    SCOPED_TRACE(modo);
    PonerModo(modo);
    Disparar("MenVer");
    EXPECT_EQ(UltimoTema(), Contexto::Version);
    EXPECT_EQ(F1En(Control<QPushButton>(*frm, "CmdHlp")), 1);
  }
  // Typing a question, the focus in a text box.
  PonerModo(2);
  TxbRe(*frm)[1]->setFocus();
  Disparar("MenVer");
  EXPECT_EQ(UltimoTema(), Contexto::Version);
  EXPECT_EQ(F1En(TxbRe(*frm)[1]), 1);
  EXPECT_EQ(F1En(Control<QPushButton>(*frm, "CmdHlp")), 1);
}

TEST_F(AyudaPr, F1EnUnControlAbreElTemaDeLaVentana) {
  PonerModo(2);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Control<CajaTexto>(*frm, "TxbPe"), TxbRe(*frm)[0], TxbRe(*frm)[2],
                                       Control<QPushButton>(*frm, "CmdGuaPre"), Control<QPushButton>(*frm, "CmdSalir"),
                                       Control<QPushButton>(*frm, "CmdHlp"), Control<QLabel>(*frm, "LN"), frm.get()}) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_EQ(F1En(w), 1);
  }
  // F1 is taken by the help: the text box being typed in does not get it.
  EXPECT_TRUE(Control<CajaTexto>(*frm, "TxbPe")->toPlainText().isEmpty());
}

TEST_F(AyudaPr, F1EnUnMenuResaltadoAbreSuNumero) {
  const std::pair<const char*, int> tabla[] = {
      {"MenCT", Contexto::Nuevo},
      {"MenEli", Contexto::Eliminar},
      {"MenAp", Contexto::Anadir},
      {"MenImp", Contexto::Imprimir},
      {"MenCopSeg", Contexto::Copia},
      {"MenCopTot", Contexto::CopiaCompleta},
      {"MenCopPar", Contexto::CopiaParcial},
      {"MenS", Contexto::Salir},
      {"MenSes", Contexto::Sesion},
      {"MenRepFal", Contexto::Repetir},
      {"MenGrf", Contexto::Estadistica},
      {"MenCon", Contexto::MenuAyuda},
      {"MenBus", Contexto::MenuAyuda},
      {"MenVer", Contexto::MenuAyuda},
      {"MenSob", Contexto::Acerca},
  };
  // Every command of every menu is in the table.
  std::set<QString> enLaTabla;
  for (const auto& [nombre, numero] : tabla) enLaTabla.insert(QLatin1String(nombre));
  std::function<void(QMenu*)> recorrer = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_TRUE(enLaTabla.count(a->objectName())) << a->objectName().toStdString() << " has no row here";
      if (a->menu()) recorrer(a->menu());
    }
  };
  for (QAction* a : frm->menuBar()->actions()) recorrer(a->menu());
  for (const auto& [nombre, numero] : tabla) {
    SCOPED_TRACE(nombre);
    QAction* accion = Control<QAction>(*frm, nombre);  // a submenu: its menu action
    QMenu* menu = nullptr;
    for (QMenu* m :
         {Control<QMenu>(*frm, "MenArc"), Control<QMenu>(*frm, "MenCopSeg"), Control<QMenu>(*frm, "MenOpciones"),
          Control<QMenu>(*frm, "MenEstdis"), Control<QMenu>(*frm, "MenHlp")})
      if (m->actions().contains(accion)) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(10, 10));
    menu->setActiveAction(accion);
    ASSERT_EQ(menu->activeAction(), accion);
    EXPECT_EQ(F1En(menu), numero);
    // The menu closes, so that the help window can be used.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    menu->hide();
  }
  // Opened, nothing highlighted in it yet: the menu's own number.
  const std::pair<QMenu*, int> menus[] = {{Control<QMenu>(*frm, "MenArc"), Contexto::Temarios},
                                          {Control<QMenu>(*frm, "MenOpciones"), Contexto::Estudio},
                                          {Control<QMenu>(*frm, "MenEstdis"), Contexto::Estadistica},
                                          {Control<QMenu>(*frm, "MenHlp"), Contexto::MenuAyuda},
                                          {Control<QMenu>(*frm, "MenCopSeg"), Contexto::Copia}};
  for (const auto& [menu, numero] : menus) {
    SCOPED_TRACE(menu->objectName().toStdString());
    menu->popup(QPoint(10, 10));
    EXPECT_EQ(F1En(menu), numero);
    menu->hide();
  }
  // A top menu highlighted in the menu bar (keyboard navigation of a shown window).
  frm->show();
  for (const auto& [menu, numero] : menus) {
    if (menu == Control<QMenu>(*frm, "MenCopSeg")) continue;
    SCOPED_TRACE(menu->objectName().toStdString());
    frm->menuBar()->setActiveAction(menu->menuAction());
    ASSERT_EQ(frm->menuBar()->activeAction(), menu->menuAction());
    EXPECT_EQ(F1En(frm->menuBar()), numero);
    menu->hide();
    frm->menuBar()->setActiveAction(nullptr);
  }
  EXPECT_EQ(F1En(frm->menuBar()), Contexto::Contenido);
}

TEST_F(AyudaPr, F1EnOtraVentanaNoHaceNada) {
  QDialog otra(frm.get());
  otra.setObjectName("FrmCuadroLista");
  auto* campo = new QLineEdit(&otra);
  otra.show();
  EXPECT_EQ(F1En(&otra), -1);
  EXPECT_EQ(F1En(campo), -1);
  // A menu that is not one of the main window's: a text box's own context menu.
  QMenu ajeno;
  ajeno.addAction("Copiar");
  EXPECT_EQ(F1En(&ajeno), -1);
  EXPECT_TRUE(visor->peticiones.empty());
}

TEST_F(AyudaPr, ContenidoYBusquedaEnCadaModo) {
  for (int modo : {0, 1, 2}) {
    SCOPED_TRACE(modo);
    PonerModo(modo);
    EXPECT_TRUE(Control<QMenu>(*frm, "MenHlp")->menuAction()->isEnabled());
    Disparar("MenCon");
    EXPECT_EQ(Ultima().operacion, "contenido");
    EXPECT_EQ(Ultima().archivo, mod->RutaApl + "zorval.hlp");
    Disparar("MenBus");
    EXPECT_EQ(Ultima().operacion, "busqueda");
    EXPECT_EQ(Ultima().archivo, mod->RutaApl + "zorval.hlp");
    EXPECT_TRUE(Ultima().palabra.isEmpty());
    EXPECT_EQ(frm->ModoActual(), static_cast<Modo>(modo));
  }
}

// The boxes of the help menu, reachable in every mode: each shows its text, and the mode
// stays as it was.
TEST_F(AyudaPr, CadaCajaDelMenuAyudaEnCadaModo) {
  // Version 1.0 as the build sets it: the minor version is a single 0.
  ASSERT_EQ(ZORVAL_VERSION_MAYOR, 1);
  ASSERT_EQ(ZORVAL_VERSION_MENOR, 0);
  const struct {
    const char* orden;
    int estilo;
    QString texto;
  } cajas[] = {
      {"MenSob", 64,
       QString::fromUtf8("ZORVAL Versión beta 1.0 reducida\r") + QString::fromUtf8(ZORVAL_COMENTARIOS) + "\r\r" +
           QString::fromUtf8(ZORVAL_COPYRIGHT) + "\r\r"},
  };
  for (const auto& caja : cajas) {
    for (int modo : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << caja.orden << " modo " << modo);
      PonerModo(modo);
      const size_t antes = dialogos->mensajes.size();
      Disparar(caja.orden);
      ASSERT_EQ(dialogos->mensajes.size(), antes + 1);
      EXPECT_EQ(UltimoMensaje().estilo, caja.estilo);
      EXPECT_EQ(UltimoMensaje().texto.toUtf8(), caja.texto.toUtf8());
      EXPECT_FALSE(UltimoMensaje().texto.contains('\n'));
      EXPECT_EQ(frm->ModoActual(), static_cast<Modo>(modo));
    }
  }
}

// The program with the real viewer: the help file in the program folder, or missing from it.
class AyudaReal : public AyudaPr {
 protected:
  AyudaReal() {
    auto v = std::make_unique<VisorAyudaQt>();
    real = v.get();
    plataforma->ayuda = std::move(v);
  }
  ~AyudaReal() override { plataforma->ayuda.reset(); }
  QString Visto() const {
    auto* t = real->Ventana() ? real->Ventana()->findChild<QTextBrowser*>("Tema") : nullptr;
    return t ? t->source().fileName() + "|" + t->toPlainText() : QString();
  }
  VisorAyudaQt* real;
};

TEST_F(AyudaReal, ElProgramaAbreSusTemasEnElVisor) {
  ASSERT_TRUE(QFile::copy(ZORVAL_CARPETA "/ZORVAL.HLP", Ruta("ZORVAL.HLP")));
  Disparar("MenCon");
  EXPECT_TRUE(Esperar([&] { return Visto().startsWith("contenido.html|"); })) << Visto().toStdString();
  PonerModo(2);
  Control<QPushButton>(*frm, "CmdHlp")->click();
  EXPECT_TRUE(Esperar([&] { return Visto().startsWith("escribir.html|"); })) << Visto().toStdString();
  Disparar("MenVer");
  EXPECT_TRUE(Esperar([&] { return Visto().startsWith("version.html|"); })) << Visto().toStdString();
  // The viewer stays beside the main window; the main window is not blocked.
  EXPECT_TRUE(real->Ventana()->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AyudaReal, SinArchivoDeAyudaElProgramaSigue) {
  Disparar("MenCon");
  ASSERT_NE(real->Ventana(), nullptr);
  EXPECT_TRUE(Visto().contains("No se encuentra el archivo de ayuda")) << Visto().toStdString();
  Control<QPushButton>(*frm, "CmdHlp")->click();
  Disparar("MenBus");
  QTest::keyClick(Control<QPushButton>(*frm, "CmdHlp"), Qt::Key_F1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->property("ContextoAyuda").toInt(), 1);
  Disparar("MenSob");
  EXPECT_EQ(UltimoMensaje().estilo, 64);
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
}

// The viewer is a program installed beside the program; without it the user is told, and goes on.
TEST_F(AyudaPr, SinElProgramaVisorSeAvisaYElProgramaSigue) {
  plataforma->ayuda = std::make_unique<VisorAyudaProceso>(carpeta.path(), carpeta.path(), *dialogos);
  Disparar("MenCon");
  ASSERT_EQ(dialogos->mensajes.size(), 1u);
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_TRUE(UltimoMensaje().texto.startsWith("No se puede abrir la ayuda: falta el visor de ayuda "))
      << UltimoMensaje().texto.toStdString();
  EXPECT_TRUE(UltimoMensaje().texto.contains(carpeta.filePath("zorval-visor")));
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->property("ContextoAyuda").toInt(), 1);
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
}
}  // namespace
