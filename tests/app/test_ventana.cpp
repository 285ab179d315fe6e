// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, the three modes, the Exit button, a second copy.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ui/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "platform/Instancia.h"

namespace {
// Drives the main window through start-up, its three modes, the ways to leave each one, and the
// refusal of a second copy. LeerEstado reads the window's look into an Estado and, on the way,
// checks what must hold in every mode, so the table of cases compares only what changes between
// modes. The tests share the window, module, platform, scripted dialogs and folder of the Banco
// fixture. Mode changes are followed by reading the widgets or by EsperarReposo, while EsperarFin
// surrounds the actions that must end the program. The last two tests need the lock taken before
// another Instancia tries for it.
struct Estado {
  bool menus;  // the three top menus
  bool cuaInt, ln, lnActivo, cajas, cajasActivas, cajasSoloLectura, guardar;
  unsigned fondo;
};

// Its checks are EXPECTs, so a broken rule is reported and the reading still comes back whole.
// Visibility is asked with isVisibleTo(&f), which ignores whether the window itself is shown;
// isVisible() would be false for every widget of a hidden window.
Estado LeerEstado(FrmPr& f) {
  const bool menus = Control<QMenu>(f, "MenArc")->menuAction()->isEnabled();
  EXPECT_EQ(Control<QMenu>(f, "MenOpciones")->menuAction()->isEnabled(), menus);
  EXPECT_EQ(Control<QMenu>(f, "MenEstdis")->menuAction()->isEnabled(), menus);
  EXPECT_TRUE(Control<QMenu>(f, "MenHlp")->menuAction()->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(f, "CmdSalir")->isVisibleTo(&f) && Control<QPushButton>(f, "CmdSalir")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(f, "CmdHlp")->isVisibleTo(&f) && Control<QPushButton>(f, "CmdHlp")->isEnabled());
  EXPECT_EQ(f.windowTitle(), "ZORVAL");
  // The TxbRe boxes must match TxbPe in visibility and read-only state, which lets Estado keep the
  // values of TxbPe alone for the whole group.
  for (CajaTexto* c : TxbRe(f)) {
    EXPECT_EQ(c->isVisibleTo(&f), Control<CajaTexto>(f, "TxbPe")->isVisibleTo(&f));
    EXPECT_EQ(c->isReadOnly(), Control<CajaTexto>(f, "TxbPe")->isReadOnly());
  }
  // Filled by position: the values must follow the order of the fields in Estado. Nearly all are
  // bool, so two swapped ones would compile unnoticed.
  return {menus,
          Control<QLabel>(f, "CuaInt")->isVisibleTo(&f),
          Control<QLabel>(f, "LN")->isVisibleTo(&f),
          Control<QLabel>(f, "LN")->isEnabled(),
          Control<CajaTexto>(f, "TxbPe")->isVisibleTo(&f),
          Control<CajaTexto>(f, "TxbPe")->isEnabled(),
          Control<CajaTexto>(f, "TxbPe")->isReadOnly(),
          Control<QPushButton>(f, "CmdGuaPre")->isVisibleTo(&f) && Control<QPushButton>(f, "CmdGuaPre")->isEnabled(),
          f.Fondo()};
}

}  // namespace

// Adds no set-up of its own; the tests that send keys call frm->show() first.
class Ventana : public Banco {};

TEST_F(Ventana, ArrancaEnReposoConSusTextos) {
  EsperarReposo();
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdGuaPre")->text(), "Guardar pregunta  ");
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdSalir")->text(), "Salir");
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->text(), "Ayuda");
  EXPECT_EQ(Control<QLabel>(*frm, "CuaInt")->text(), "?");
  EXPECT_EQ(mod->RutaApl, carpeta.path() + "/");
  EXPECT_EQ(frm->ArchivoAyuda(), carpeta.path() + "/ZORVAL.HLP");
  QStringList arriba;
  for (QAction* a : frm->menuBar()->actions()) arriba << a->text();
  EXPECT_EQ(arriba, QStringList({"&Temarios", "&Estudio", "Esta&dística", "&Ayuda"}));
  QStringList temarios;
  for (QAction* a : Control<QMenu>(*frm, "MenArc")->actions()) temarios << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(temarios, QStringList({"&Nuevo...", "&Eliminar...", "-", "&Añadir preguntas...", "-", "I&mprimir...", "-",
                                   "&Copia de seguridad", "-", "&Salir"}));
  EXPECT_EQ(Control<QAction>(*frm, "MenCopTot")->text(), "C&ompleta");
  EXPECT_EQ(Control<QAction>(*frm, "MenCopPar")->text(), "&Parcial");
  EXPECT_EQ(Control<QAction>(*frm, "MenRepFal")->text(), "&Repetir preguntas falladas");
  EXPECT_EQ(Control<QAction>(*frm, "MenVer")->text(), "&Versión");
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->LongitudMaxima(), 597);
  // Tab order from the question box to the Exit button.
  QWidget* w = Control<CajaTexto>(*frm, "TxbPe");
  QStringList orden;
  // The focus chain is a ring that also passes through widgets with other names, hence the filter
  // by prefix. The limit of 40 steps ends the walk if fewer than seven names match.
  for (int i = 0; i < 40 && orden.size() < 7; ++i, w = w->nextInFocusChain())
    if (w->objectName().startsWith("Txb") || w->objectName().startsWith("Cmd")) orden << w->objectName();
  EXPECT_EQ(orden, QStringList({"TxbPe", "TxbRe0", "TxbRe1", "TxbRe2", "CmdGuaPre", "CmdHlp", "CmdSalir"}));
}

TEST_F(Ventana, CadaModoTieneSuAspecto) {
  // The menus alone, as while the name box or the chooser is open before editing.
  frm->ActivarMenus(false);
  Estado e = LeerEstado(*frm);
  EXPECT_FALSE(e.menus);
  EXPECT_FALSE(e.cajas);  // nothing else changes
  EXPECT_TRUE(e.cuaInt);
  frm->ActivarMenus(true);

  // Edicion comes twice so that it is entered once from Preguntas and once from Reposo, and must
  // look the same both times. In Reposo the boxes are hidden but still expected to be read-only.
  const struct {
    Modo modo;
    bool menus, cuaInt, ln, cajas, soloLectura, guardar;
    unsigned fondo;
    int textoLN;
  } casos[] = {
      {Modo::Preguntas, false, false, true, true, true, false, 16512, 13},
      {Modo::Edicion, false, false, true, true, false, true, 16512, 10},
      {Modo::Reposo, true, true, false, false, true, false, 0x00FFFFFF, 13},
      {Modo::Edicion, false, false, true, true, false, true, 16512, 10},
      {Modo::Reposo, true, true, false, false, true, false, 0x00FFFFFF, 13},
  };
  std::vector<Modo> anunciados;
  QObject::connect(frm.get(), &FrmPr::modoCambiado, [&](Modo m) { anunciados.push_back(m); });
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.modo));
    PonerModo(c.modo);
    e = LeerEstado(*frm);
    EXPECT_EQ(frm->ModoActual(), c.modo);
    EXPECT_EQ(e.menus, c.menus);
    EXPECT_EQ(e.cuaInt, c.cuaInt);
    EXPECT_EQ(e.ln && e.lnActivo, c.ln);
    EXPECT_EQ(e.cajas && e.cajasActivas, c.cajas);
    EXPECT_EQ(e.cajasSoloLectura, c.soloLectura);
    EXPECT_EQ(e.guardar, c.guardar);
    EXPECT_EQ(e.fondo, c.fondo);
    EXPECT_EQ(Control<QLabel>(*frm, "LN")->text(), Texto(c.textoLN));
    EXPECT_EQ(anunciados.back(), c.modo);
  }
  // One announcement per change: five rows, five signals. The check of back() inside the loop
  // would not notice a mode announced twice.
  EXPECT_EQ(anunciados.size(), std::size(casos));
}

TEST_F(Ventana, SalirDesdePreguntasYDesdeEdicionVuelveAlReposo) {
  CrearTemario(QStringLiteral("t.pre"), 5);
  Elegir(QStringLiteral("t.pre"));
  Disparar("MenSes");
  Contestar(false);
  Contestar(true);
  ASSERT_EQ(frm->ModoActual(), Modo::Preguntas);
  QTest::mouseClick(Control<QPushButton>(*frm, "CmdSalir"), Qt::LeftButton);
  EsperarReposo();
  // Two questions were answered, one of them wrongly; the count is 3 because it includes the
  // question on screen when Salir was clicked.
  EXPECT_EQ(RegistroSesion().NumPreguntas, 3);  // the session record stays
  EXPECT_EQ(RegistroSesion().NumFallos, 1);

  // Editing; the typed question is dropped without asking.
  PonerModo(Modo::Edicion);
  Control<CajaTexto>(*frm, "TxbPe")->FijarTexto("a medias");
  mod->Temario = "bio.pre";
  frm->CmdSalir_Click();
  EsperarReposo();
  EXPECT_EQ(mod->Temario, "bio.pre");
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.pre")});  // no bio.pre made
}

// Three exits run in one process, so EsperarFin has to notice each request to end while the test
// goes on.
TEST_F(Ventana, SalirYEscEnReposoTerminan) {
  EsperarFin([&] { frm->CmdSalir_Click(); });
  EsperarFin([&] { Disparar("MenS"); });
  frm->show();
  EsperarFin([&] { QTest::keyClick(Control<QPushButton>(*frm, "CmdHlp"), Qt::Key_Escape); });
}

// The key goes to the text box that has the focus, and must still act as the Exit button. Here
// that means back to Reposo, whereas the same key in Reposo ends the program.
TEST_F(Ventana, EscEnEdicionEsElBotonSalir) {
  frm->ActivarMenus(false);
  PonerModo(Modo::Edicion);
  frm->show();
  Control<CajaTexto>(*frm, "TxbPe")->show();
  Control<CajaTexto>(*frm, "TxbPe")->setEnabled(true);
  Control<CajaTexto>(*frm, "TxbPe")->setReadOnly(false);
  Control<CajaTexto>(*frm, "TxbPe")->setFocus();
  QTest::keyClicks(Control<CajaTexto>(*frm, "TxbPe"), "abc");
  QTest::keyClick(Control<CajaTexto>(*frm, "TxbPe"), Qt::Key_Escape);
  EsperarReposo();
}

TEST_F(Ventana, SegundaCopiaSeNiega) {
  Instancia primera(carpeta.path());
  ASSERT_TRUE(primera.Adquirir());
  // Shared ownership keeps this Instancia alive as long as the callback that uses it, and copies
  // of the callback share the one object. Both Instancias live in this process, so the lock must
  // also clash between two objects of one process.
  auto segunda = std::make_shared<Instancia>(carpeta.path());
  plataforma->hayOtraCopia = [segunda] { return !segunda->Adquirir(); };
  FrmPr otra(*mod, *plataforma);
  EXPECT_FALSE(otra.Form_Load());
  EXPECT_EQ(UltimoMensaje().texto, "Error: Ya hay una instancia de la aplicación ejecutándose.");
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_FALSE(otra.isVisible());
}

TEST_F(Ventana, CerrojoDeUnaCopiaMuertaNoImpideArrancar) {
  const pid_t hijo = fork();
  // Checked before branching: with -1, waitpid below would wait for any child instead of this one.
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    Instancia i(carpeta.path());
    // _exit runs no destructors, so Instancia gets no chance to let go of the lock itself. The
    // exit status carries the result to the parent, where it is asserted.
    _exit(i.Adquirir() ? 0 : 1);  // dies holding the lock
  }
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_EQ(WEXITSTATUS(estado), 0);
  // The lock file has outlived its owner; without it the next step would prove nothing. Its mere
  // presence must not count as a running copy.
  ASSERT_TRUE(QFile::exists(carpeta.filePath(".zorval.lock")));
  Instancia despues(carpeta.path());
  EXPECT_TRUE(despues.Adquirir());
}
