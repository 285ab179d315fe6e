// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmPr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <map>
#include <string_view>

#include "app/Accesibilidad.h"
#include "app/Ayuda.h"
#include "app/ContextosAyuda.h"
#include "app/Orden.h"
#include "ui/CajaTexto.h"
#include "backup/Copia.h"
#include "catalogue/Catalogo.h"
#include "ui/Colores.h"
#include "platform/MarcoX11.h"
#include "platform/Plataforma.h"
#include "platform/Recursos.h"
#include "ui/TeclasDeCaja.h"
#include "ui/Twips.h"
#include "print/Impresion.h"
#include "store/Autoria.h"
#include "store/Temarios.h"
#include "study/Estudio.h"

namespace {
const char* const kContexto = "ContextoAyuda";
}  // namespace

// Every menu, and the commands of all but the help menu (Ayuda::Ordenes), in the order the
// user sees them.
const std::vector<Orden<FrmPr>>& FrmPr::Ordenes() {
  using O = Orden<FrmPr>;
  // One row a line, however long.
  // clang-format off
  static const std::vector<O> tabla = {
      O::DeMenu("MenArc", nullptr, Txt::MenuTemarios, Contexto::Temarios, O::Apagable),
      O::DeComando("MenCT", "MenArc", Txt::MenuNuevo, Contexto::Nuevo, [](FrmPr& f) { f.autoria->MenCT_Click(); }),
      O::DeComando("MenEli", "MenArc", Txt::MenuEliminar, Contexto::Eliminar, [](FrmPr& f) { f.autoria->MenEli_Click(); }),
      O::DeSeparador("p", "MenArc"),
      O::DeComando("MenAp", "MenArc", Txt::MenuAnadir, Contexto::Anadir, [](FrmPr& f) { f.autoria->MenAp_Click(); }),
      O::DeSeparador("gh", "MenArc"),
      O::DeComando("MenImp", "MenArc", Txt::MenuImprimir, Contexto::Imprimir, [](FrmPr& f) { f.impresion->MenImp_Click(); }),
      O::DeSeparador("hg", "MenArc"),
      O::DeMenu("MenCopSeg", "MenArc", Txt::MenuCopia, Contexto::Copia, O::SiempreActivo),
      O::DeComando("MenCopTot", "MenCopSeg", Txt::MenuCompleta, Contexto::CopiaCompleta, [](FrmPr& f) { f.copia->MenCopTot_Click(); }),
      O::DeComando("MenCopPar", "MenCopSeg", Txt::MenuParcial, Contexto::CopiaParcial, [](FrmPr& f) { f.copia->MenCopPar_Click(); }),
      O::DeSeparador("qd", "MenArc"),
      O::DeComando("MenS", "MenArc", Txt::MenuSalir, Contexto::Salir, [](FrmPr& f) { f.MenS_Click(); }),

      O::DeMenu("MenOpciones", nullptr, Txt::MenuEstudio, Contexto::Estudio, O::Apagable),
      O::DeComando("MenSes", "MenOpciones", Txt::MenuSesion, Contexto::Sesion, [](FrmPr& f) { f.estudio->MenSes_Click(); }),
      O::DeSeparador("gggg", "MenOpciones"),
      O::DeComando("MenRepFal", "MenOpciones", Txt::MenuRepetir, Contexto::Repetir, [](FrmPr& f) { f.estudio->MenRepFal_Click(); }),

      O::DeMenu("MenEstdis", nullptr, Txt::MenuEstadistica, Contexto::Estadistica, O::Apagable),
      O::DeComando("MenGrf", "MenEstdis", Txt::MenuGrafico, Contexto::Estadistica, [](FrmPr& f) { f.estudio->MenGrf_Click(); }),

      // Its commands are rows of Ayuda::Ordenes (app/Ayuda.cpp), beside their handlers.
      O::DeMenu("MenHlp", nullptr, Txt::MenuAyuda, Contexto::MenuAyuda, O::SiempreActivo),
  };
  // clang-format on
  return tabla;
}

FrmPr::FrmPr(Temarios& m, Plataforma& p) : QMainWindow(nullptr), temarios_(m), plataforma_(p) {
  setObjectName(QStringLiteral("FrmPr"));
  setWindowTitle(QStringLiteral("ZORVAL"));
  // The title bar's sizes; the rest come with the first picture (paintEvent).
  setWindowIcon(Recursos::IconoPrograma(64));
  // The window manager answers while the controls are made: the first size waits for nothing.
  MarcoX11::Solicitar(this);
  // Controls and menus come before the objects below, because Ayuda takes a reference to CmdHlp
  // and Accesibilidad takes pointers to the boxes and LN.
  CrearControles();
  CrearMenus();
  autoria = std::make_unique<Autoria>(*this, temarios_, p.dialogos);
  estudio = std::make_unique<Estudio>(*this, temarios_, p.dialogos, p.sonido, p.azar);
  impresion = std::make_unique<Impresion>(this, temarios_, p.dialogos, p.impresora);
  copia = std::make_unique<Copia>(this, temarios_, p.dialogos, p.unidades);
  // Ayuda keeps a reference to archivoAyuda_, which is why Form_Load can fill in the path later.
  ayuda = std::make_unique<Ayuda>(*this, *CmdHlp, archivoAyuda_, temarios_, p.dialogos, p.ayuda);
  Conectar();
  // The observers of the mode: the help topic of CmdHlp, and what a screen reader hears.
  connect(this, &FrmPr::modoCambiado, this, [this](Modo m) { ayuda->ModoCambiado(m); });
  // Owned by the window as its child, so nothing here deletes it.
  auto* lector = new Accesibilidad(this, TxbPe, TxbRe, LN);
  connect(this, &FrmPr::modoCambiado, lector, &Accesibilidad::ModoCambiado);
  connect(this, &FrmPr::preguntaPorMostrar, lector, &Accesibilidad::AntesDePregunta);
  qApp->installEventFilter(this);  // key preview
  teclasDeCaja_ = new TeclasDeCaja(this);
  // The frame's borders may change after the Resize event (maximise, restore): the outer
  // size that the layout reads changes with them.
  MarcoX11::Vigilar(this, [this] { Dimensiones(); });
}

// The filter comes off before the members are destroyed: a key arriving in between would make
// eventFilter use ayuda or estudio after they had gone.
FrmPr::~FrmPr() { qApp->removeEventFilter(this); }

const SesionEstudio& FrmPr::RegistroSesion() const { return estudio->Sesion(); }
const PreguntaEnPantalla& FrmPr::PreguntaActual() const { return estudio->Pregunta(); }

void FrmPr::CrearControles() {
  Cliente = new QWidget(this);
  Cliente->setObjectName(QStringLiteral("Cliente"));
  setCentralWidget(Cliente);
  FijarFondo(Color::Blanco);

  auto caja = [this](const char* nombre, double arriba) {
    auto* c = new CajaTexto(Cliente);
    c->setObjectName(QLatin1String(nombre));
    Twips::FijarGeometria(c, 240, arriba, 8895, 1095);
    c->FijarLongitudMaxima(LongMaxTexto);
    c->setReadOnly(true);
    c->setEnabled(false);
    c->hide();
    return c;
  };
  TxbPe = caja("TxbPe", 120);
  TxbRe = {caja("TxbRe0", 1560), caja("TxbRe1", 2880), caja("TxbRe2", 4200)};
  {
    QPalette p = TxbRe[2]->palette();
    p.setColor(QPalette::Base, ColorVB(Color::Blanco));
    p.setColor(QPalette::Text, ColorVB(Color::Negro));
    TxbRe[2]->setPalette(p);
  }

  LN = new QLabel(Cliente);
  LN->setObjectName(QStringLiteral("LN"));
  PonerColores(LN, Color::Blanco, Color::Negro);
  Twips::FijarGeometria(LN, 240, 1320, 7935, 255);
  LN->setEnabled(false);
  LN->hide();

  CuaInt = new QLabel(QStringLiteral("?"), Cliente);
  CuaInt->setObjectName(QStringLiteral("CuaInt"));
  PonerColores(CuaInt, Color::Blanco, Color::Rojo);
  QFont f(QStringLiteral("Times New Roman"));
  f.setPointSize(72);
  CuaInt->setFont(f);
  CuaInt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Twips::FijarGeometria(CuaInt, 3720, 1800, 855, 1575);

  auto boton = [this](const char* nombre, double izq) {
    auto* b = new QPushButton(Cliente);
    b->setObjectName(QLatin1String(nombre));
    b->setAutoDefault(false);
    Twips::FijarGeometria(b, izq, 5280, 1815, 495);
    return b;
  };
  CmdGuaPre = boton("CmdGuaPre", 720);
  CmdGuaPre->setEnabled(false);
  CmdGuaPre->hide();
  CmdSalir = boton("CmdSalir", 3480);
  CmdHlp = boton("CmdHlp", 7080);
  CmdHlp->setProperty(kContexto, Contexto::Contenido);  // the window's topic; clicked, the mode's (Ayuda)

  Line4 = new QFrame(Cliente);
  Line4->setObjectName(QStringLiteral("Line4"));
  Line4->setFrameShape(QFrame::HLine);
  Line4->setFrameShadow(QFrame::Plain);
  Line4->setLineWidth(1);
  Twips::FijarGeometria(Line4, 0, 0, 12000, 15);

  setTabOrder(TxbPe, TxbRe[0]);
  setTabOrder(TxbRe[0], TxbRe[1]);
  setTabOrder(TxbRe[1], TxbRe[2]);
  setTabOrder(TxbRe[2], CmdGuaPre);
  setTabOrder(CmdGuaPre, CmdHlp);
  setTabOrder(CmdHlp, CmdSalir);
  for (QWidget* w : {static_cast<QWidget*>(LN), static_cast<QWidget*>(CuaInt)}) w->setFocusPolicy(Qt::NoFocus);
}

void FrmPr::CrearMenus() {
  std::map<std::string_view, QMenu*> menus;
  // Each row of a table whose commands run on the part sala() returns.
  auto crear = [&](const auto& tabla, auto sala) {
    for (const auto& o : tabla) {
      QMenu* dentro = o.menu ? menus.at(o.menu) : nullptr;
      QAction* a = nullptr;
      switch (o.tipo) {
        case FilaDeMenu::Menu: {
          auto* m = new QMenu(dentro ? static_cast<QWidget*>(dentro) : this);
          m->setObjectName(QLatin1String(o.nombre));
          m->setProperty(kContexto, o.contexto);
          if (dentro) dentro->addMenu(m);
          else menuBar()->addMenu(m);
          menus[o.nombre] = m;
          a = m->menuAction();
          break;
        }
        case FilaDeMenu::Comando:
          a = dentro->addAction(QString());
          connect(a, &QAction::triggered, this, [sala, accion = o.accion] { accion(sala()); });
          break;
        case FilaDeMenu::Separador: a = dentro->addSeparator(); break;
      }
      a->setObjectName(QLatin1String(o.nombre));
      if (o.tipo != FilaDeMenu::Separador) a->setProperty(kContexto, o.contexto);
      acciones_.push_back({a, &o});
    }
  };
  crear(Ordenes(), [this]() -> FrmPr& { return *this; });
  // The help commands run on Ayuda, made after the menus: found when a command is triggered.
  crear(Ayuda::Ordenes(), [this]() -> Ayuda& { return *ayuda; });
}

void FrmPr::Conectar() {
  connect(CmdSalir, &QPushButton::clicked, this, &FrmPr::CmdSalir_Click);
  connect(CmdGuaPre, &QPushButton::clicked, this, [this] { autoria->CmdGuaPre_Click(); });
  for (int i = 0; i < 3; ++i) connect(TxbRe[i], &CajaTexto::Click, this, [this, i] { estudio->TxbRe_Click(i); });
  connect(CmdHlp, &QPushButton::clicked, this, [this] { ayuda->CmdHlp_Click(); });
}

bool FrmPr::Form_Load() {
  PonerTamanoInicial();
  Dimensiones();
  if (plataforma_.hayOtraCopia && plataforma_.hayOtraCopia()) {
    plataforma_.dialogos->MsgBox(Texto(Txt::OtraInstancia), Estilo::StopAceptar);
    return false;
  }
  temarios_.RutaApl = RutaConSeparador(plataforma_.carpetaPrograma);
  archivoAyuda_ = temarios_.RutaApl + QStringLiteral("ZORVAL.HLP");
  setProperty(kContexto, Contexto::Contenido);
  AplicarModo(Modo::Reposo);
  CmdGuaPre->setText(Texto(Txt::BotonGuardarPregunta));
  CmdSalir->setText(Texto(Txt::Salir));
  CmdHlp->setText(Texto(Txt::Ayuda));
  for (const auto& [accion, fila] : acciones_)
    if (fila->tipo != FilaDeMenu::Separador) accion->setText(Texto(fila->texto));
  CmdHlp->setFocus();
  return true;
}

namespace {
// The look of one mode.
struct Aspecto {
  unsigned fondo;
  bool menus;
  bool cajas;           // the four boxes shown and enabled, CuaInt hidden
  bool escribibles;     // the boxes take typing
  bool guardar;         // CmdGuaPre shown and enabled
  Txt::Numero textoLN;  // the instruction line, shown while the boxes are
  bool enfocarPregunta;
};

const Aspecto& AspectoDe(Modo modo) {
  // The values go by position, in the order of the fields above, so a field added in the middle
  // shifts the rest. Preguntas, for one, reads: brown background, no menus, boxes shown, no
  // typing, no save button, its instruction, focus left where it is.
  static const Aspecto reposo{Color::Blanco, true, false, false, false, Txt::InstruccionPreguntas, false};
  static const Aspecto preguntas{Color::Marron, false, true, false, false, Txt::InstruccionPreguntas, false};
  static const Aspecto edicion{Color::Marron, false, true, true, true, Txt::InstruccionEdicion, true};
  switch (modo) {
    case Modo::Preguntas: return preguntas;
    case Modo::Edicion: return edicion;
    case Modo::Reposo: break;
  }
  return reposo;
}
}  // namespace

// The order matters to the observers. LN has its text, the boxes their contents and modo_ its new
// value before modoCambiado goes out, because Accesibilidad reads LN and the boxes while handling
// it.
void FrmPr::AplicarModo(Modo modo, bool nuevoTemario) {
  const Aspecto& a = AspectoDe(modo);
  FijarFondo(a.fondo);
  ActivarMenus(a.menus);
  LN->setText(Texto(a.textoLN));
  LN->setEnabled(a.cajas);
  LN->setVisible(a.cajas);
  const auto cajas = Cajas();
  if (a.cajas) {
    for (CajaTexto* c : cajas) c->setEnabled(true);
    CuaInt->hide();
    for (CajaTexto* c : cajas) c->show();
  } else {
    // Emptied before the signal below; otherwise the screen reader's description at rest would
    // still hold the last question and its answers.
    VaciarCajas();
    // Disabled one by one from the top, then hidden: a focus in a box moves down to CmdHlp.
    for (CajaTexto* c : cajas) c->setEnabled(false);
    CuaInt->show();
    for (CajaTexto* c : cajas) c->hide();
  }
  for (CajaTexto* c : cajas) c->setReadOnly(!a.escribibles);
  CmdGuaPre->setEnabled(a.guardar);
  CmdGuaPre->setVisible(a.guardar);
  // Only CmdHlp is placed again, from the window's present outer size.
  if (nuevoTemario) ColocarCmdHlp();
  // Qt does not give the focus to a disabled widget, so this has to follow the enabling of the
  // boxes.
  if (a.enfocarPregunta) TxbPe->setFocus();
  modo_ = modo;
  emit modoCambiado(modo);
}

void FrmPr::EntrarPreguntas() { AplicarModo(Modo::Preguntas); }
void FrmPr::EntrarEdicion(bool nuevo) { AplicarModo(Modo::Edicion, nuevo); }
void FrmPr::VolverAlReposo() { AplicarModo(Modo::Reposo); }

void FrmPr::ActivarMenus(bool activos) {
  for (const auto& [accion, fila] : acciones_)
    if (fila->apagable) accion->setEnabled(activos);
}

void FrmPr::MostrarPregunta(const QString& enunciado, const std::array<QString, 3>& respuestas) {
  // Enter on a button kept focused from before (Salir after leaving editing) would end the
  // questions: the question takes that focus, and the menu bar's, which a menu closed by Esc
  // leaves there with no title highlighted.
  if (QWidget* foco = focusWidget(); !foco || qobject_cast<QAbstractButton*>(foco) || foco == menuBar())
    TxbPe->setFocus();
  emit preguntaPorMostrar(enunciado, {respuestas[0], respuestas[1], respuestas[2]});
  TxbPe->FijarTexto(enunciado);
  for (int i = 0; i < 3; ++i) TxbRe[i]->FijarTexto(respuestas[i]);
}

QString FrmPr::TextoCaja(int indice) const { return Cajas()[indice]->Texto(); }

void FrmPr::EnfocarPregunta() { TxbPe->setFocus(); }

void FrmPr::FijarFondo(unsigned color) {
  fondo_ = color;
  PonerColores(Cliente, color, Color::Negro);
}

// Going back to rest empties the boxes without asking, so text typed but not yet stored goes with
// them.
void FrmPr::CmdSalir_Click() {
  // Idle, the button ends the program; otherwise it leaves the session or the editing.
  if (modo_ == Modo::Reposo) MenS_Click();
  else VolverAlReposo();
}

// Hiding a window sends no close event, so Terminar has to be called here as well as in
// closeEvent.
void FrmPr::MenS_Click() {
  hide();
  temarios_.Terminar();
}

void FrmPr::VaciarCajas() {
  for (CajaTexto* c : Cajas()) c->FijarTexto(QString());
}

bool FrmPr::MenuActivo() const {
  // The keyboard is in the menu bar while it has the focus and a title is highlighted. A title
  // under the mouse is highlighted without the focus; and the focus stays on the bar, with no
  // title highlighted, when a menu closed by Esc was left for a command's window: in both the
  // keys belong to the window.
  return QApplication::activePopupWidget() || (menuBar()->hasFocus() && menuBar()->activeAction());
}

// Closing the window by its frame ends the program in any mode, whereas CmdSalir first goes back
// to rest.
void FrmPr::closeEvent(QCloseEvent* e) {
  e->accept();
  temarios_.Terminar();
}

bool FrmPr::eventFilter(QObject* objeto, QEvent* evento) {
  const auto tipo = evento->type();
  if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease && tipo != QEvent::ShortcutOverride) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  auto* w = qobject_cast<QWidget*>(objeto);
  if (!w) return false;
  if (tipo == QEvent::KeyPress && tecla->key() == Qt::Key_F1) return ayuda->F1(w);
  if (w->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // An open or highlighted menu takes the keys first: Esc closes it, then leaves the menu bar.
  if (MenuActivo()) return false;
  // The key that closed a box, or a second tap of it on a button, presses nothing here.
  if (teclasDeCaja_->DeLaCaja(tecla, w)) return true;
  if (tipo != QEvent::KeyPress) return false;
  if (tecla->key() == Qt::Key_Escape) {
    CmdSalir->click();
    return true;
  }
  // Enter presses the focused command button, as Space does.
  if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
    auto* boton = qobject_cast<QPushButton*>(w);
    if (boton && boton->isEnabled() && boton->isVisible() && !tecla->isAutoRepeat()) {
      boton->click();
      return true;
    }
  }
  return estudio->Form_KeyDown(tecla->key(), tecla->modifiers());
}
