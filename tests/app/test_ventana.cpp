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
struct Estado {
  bool menus;  // the three top menus
  bool cuaInt, ln, lnActivo, cajas, cajasActivas, cajasSoloLectura, guardar;
  unsigned fondo;
};

Estado LeerEstado(FrmPr& f) {
  const bool menus = f.MenArc->menuAction()->isEnabled();
  EXPECT_EQ(f.MenOpciones->menuAction()->isEnabled(), menus);
  EXPECT_EQ(f.MenEstdis->menuAction()->isEnabled(), menus);
  EXPECT_TRUE(f.MenHlp->menuAction()->isEnabled());
  EXPECT_TRUE(f.CmdSalir->isVisibleTo(&f) && f.CmdSalir->isEnabled());
  EXPECT_TRUE(f.CmdHlp->isVisibleTo(&f) && f.CmdHlp->isEnabled());
  EXPECT_EQ(f.windowTitle(), "ZORVAL");
  for (CajaTexto* c : f.TxbRe) {
    EXPECT_EQ(c->isVisibleTo(&f), f.TxbPe->isVisibleTo(&f));
    EXPECT_EQ(c->isReadOnly(), f.TxbPe->isReadOnly());
  }
  return {menus,
          f.CuaInt->isVisibleTo(&f),
          f.LN->isVisibleTo(&f),
          f.LN->isEnabled(),
          f.TxbPe->isVisibleTo(&f),
          f.TxbPe->isEnabled(),
          f.TxbPe->isReadOnly(),
          f.CmdGuaPre->isVisibleTo(&f) && f.CmdGuaPre->isEnabled(),
          f.Fondo()};
}

void EsperarReposo(FrmPr& f) {
  const Estado e = LeerEstado(f);
  EXPECT_EQ(f.ModoActual(), Modo::Reposo);
  EXPECT_TRUE(e.menus && e.cuaInt);
  EXPECT_FALSE(e.ln || e.lnActivo || e.cajas || e.cajasActivas || e.guardar);
  EXPECT_TRUE(e.cajasSoloLectura);
  EXPECT_EQ(e.fondo, 0x00FFFFFFu);
  EXPECT_EQ(f.LN->text(), "Seleccione la respuesta correcta entre las tres siguientes:");
  EXPECT_TRUE(f.TxbPe->toPlainText().isEmpty());
}
}  // namespace

class Ventana : public Banco {};

TEST_F(Ventana, ArrancaEnReposoConSusTextos) {
  EsperarReposo(*frm);
  EXPECT_EQ(frm->CmdGuaPre->text(), "Guardar pregunta  ");
  EXPECT_EQ(frm->CmdSalir->text(), "Salir");
  EXPECT_EQ(frm->CmdHlp->text(), "Ayuda");
  EXPECT_EQ(frm->CuaInt->text(), "?");
  EXPECT_EQ(mod->RutaApl, carpeta.path() + "/");
  EXPECT_EQ(frm->ArchivoAyuda, carpeta.path() + "/ZORVAL.HLP");
  QStringList arriba;
  for (QAction* a : frm->menuBar()->actions()) arriba << a->text();
  EXPECT_EQ(arriba, QStringList({"&Temarios", "&Estudio", "Esta&dística", "&Ayuda"}));
  QStringList temarios;
  for (QAction* a : frm->MenArc->actions()) temarios << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(temarios, QStringList({"&Nuevo...", "&Eliminar...", "-", "&Añadir preguntas...", "-", "I&mprimir...",
                                   "-", "&Copia de seguridad", "-", "&Salir"}));
  EXPECT_EQ(frm->MenCopTot->text(), "C&ompleta");
  EXPECT_EQ(frm->MenCopPar->text(), "&Parcial");
  EXPECT_EQ(frm->MenRepFal->text(), "&Repetir preguntas falladas");
  EXPECT_EQ(frm->MenVer->text(), "&Versión");
  EXPECT_EQ(frm->TxbPe->LongitudMaxima(), 597);
  // Tab order from the question box to the Exit button.
  QWidget* w = frm->TxbPe;
  QStringList orden;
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
    EXPECT_EQ(frm->LN->text(), Texto(c.textoLN));
    EXPECT_EQ(anunciados.back(), c.modo);
  }
  EXPECT_EQ(anunciados.size(), std::size(casos));
}

TEST_F(Ventana, SalirDesdePreguntasYDesdeEdicionVuelveAlReposo) {
  PonerModo(Modo::Preguntas);
  frm->TxbPe->FijarTexto("Pregunta");
  frm->TxbRe[1]->FijarTexto("Respuesta");
  RegistroSesion().NumPreguntas = 3;
  RegistroSesion().NumFallos = 1;
  QTest::mouseClick(frm->CmdSalir, Qt::LeftButton);
  EsperarReposo(*frm);
  EXPECT_EQ(RegistroSesion().NumPreguntas, 3);  // the session record stays
  EXPECT_EQ(RegistroSesion().NumFallos, 1);

  // Editing; the typed question is dropped without asking.
  PonerModo(Modo::Edicion);
  frm->TxbPe->FijarTexto("a medias");
  mod->Temario = "bio.pre";
  frm->CmdSalir_Click();
  EsperarReposo(*frm);
  EXPECT_EQ(mod->Temario, "bio.pre");
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Ventana, SalirYEscEnReposoTerminan) {
  EsperarFin([&] { frm->CmdSalir_Click(); });
  EsperarFin([&] { frm->MenS->trigger(); });
  frm->show();
  EsperarFin([&] { QTest::keyClick(frm->CmdHlp, Qt::Key_Escape); });
}

TEST_F(Ventana, EscEnEdicionEsElBotonSalir) {
  frm->ActivarMenus(false);
  PonerModo(Modo::Edicion);
  frm->show();
  frm->TxbPe->show();
  frm->TxbPe->setEnabled(true);
  frm->TxbPe->setReadOnly(false);
  frm->TxbPe->setFocus();
  QTest::keyClicks(frm->TxbPe, "abc");
  QTest::keyClick(frm->TxbPe, Qt::Key_Escape);
  EsperarReposo(*frm);
}

TEST_F(Ventana, SegundaCopiaSeNiega) {
  Instancia primera(carpeta.path());
  ASSERT_TRUE(primera.Adquirir());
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
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    Instancia i(carpeta.path());
    _exit(i.Adquirir() ? 0 : 1);  // dies holding the lock
  }
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_EQ(WEXITSTATUS(estado), 0);
  ASSERT_TRUE(QFile::exists(carpeta.filePath(".zorval.lock")));
  Instancia despues(carpeta.path());
  EXPECT_TRUE(despues.Adquirir());
}
