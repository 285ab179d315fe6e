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

#include "app/Accesibilidad.h"
#include "app/Ayuda.h"
#include "app/ContextosAyuda.h"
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
QAction* NuevaAccion(QMenu* menu, const char* nombre, int contexto) {
  QAction* a = menu->addAction(QString());
  a->setObjectName(QLatin1String(nombre));
  a->setProperty("ContextoAyuda", contexto);
  return a;
}

QMenu* NuevoMenu(QWidget* padre, const char* nombre, int contexto) {
  auto* m = new QMenu(padre);
  m->setObjectName(QLatin1String(nombre));
  m->menuAction()->setObjectName(QLatin1String(nombre));
  m->menuAction()->setProperty("ContextoAyuda", contexto);
  m->setProperty("ContextoAyuda", contexto);
  return m;
}

void Separador(QMenu* menu, const char* nombre) { menu->addSeparator()->setObjectName(QLatin1String(nombre)); }
}  // namespace

FrmPr::FrmPr(Temarios& m, Plataforma& p) : QMainWindow(nullptr), temarios_(m), plataforma_(p) {
  setObjectName(QStringLiteral("FrmPr"));
  setWindowTitle(QStringLiteral("ZORVAL"));
  // The title bar's sizes; the rest come with the first picture (paintEvent).
  setWindowIcon(Recursos::IconoPrograma(64));
  // The window manager answers while the controls are made: the first size waits for nothing.
  MarcoX11::Solicitar(this);
  CrearControles();
  CrearMenus();
  autoria = std::make_unique<Autoria>(*this, temarios_, p.dialogos);
  estudio = std::make_unique<Estudio>(*this, temarios_, p.dialogos, p.sonido, p.azar);
  impresion = std::make_unique<Impresion>(this, temarios_, p.dialogos, p.impresora);
  copia = std::make_unique<Copia>(this, temarios_, p.dialogos, p.unidades);
  ayuda = std::make_unique<Ayuda>(*this, *CmdHlp, archivoAyuda_, temarios_, p.dialogos, p.ayuda);
  Conectar();
  // The observers of the mode: the help topic of CmdHlp, and what a screen reader hears.
  connect(this, &FrmPr::modoCambiado, this, [this](Modo m) { ayuda->ModoCambiado(m); });
  auto* lector = new Accesibilidad(this, TxbPe, TxbRe, LN);
  connect(this, &FrmPr::modoCambiado, lector, &Accesibilidad::ModoCambiado);
  connect(this, &FrmPr::preguntaPorMostrar, lector, &Accesibilidad::AntesDePregunta);
  qApp->installEventFilter(this);  // key preview
  teclasDeCaja_ = new TeclasDeCaja(this);
  // The frame's borders may change after the Resize event (maximise, restore): the outer
  // size that the layout reads changes with them.
  MarcoX11::Vigilar(this, [this] { Dimensiones(); });
}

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
  CmdHlp->setProperty("ContextoAyuda", Contexto::Ventana);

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
  MenArc = NuevoMenu(this, "MenArc", Contexto::MenuArchivo);
  MenCT = NuevaAccion(MenArc, "MenCT", Contexto::CrearTemario);
  MenEli = NuevaAccion(MenArc, "MenEli", Contexto::Eliminar);
  Separador(MenArc, "p");
  MenAp = NuevaAccion(MenArc, "MenAp", Contexto::Anadir);
  Separador(MenArc, "gh");
  MenImp = NuevaAccion(MenArc, "MenImp", Contexto::Imprimir);
  Separador(MenArc, "hg");
  MenCopSeg = NuevoMenu(MenArc, "MenCopSeg", Contexto::CopiaSeguridad);
  MenArc->addMenu(MenCopSeg);
  MenCopTot = NuevaAccion(MenCopSeg, "MenCopTot", Contexto::CopiaTotal);
  MenCopPar = NuevaAccion(MenCopSeg, "MenCopPar", Contexto::CopiaParcial);
  Separador(MenArc, "qd");
  MenS = NuevaAccion(MenArc, "MenS", Contexto::Salir);

  MenOpciones = NuevoMenu(this, "MenOpciones", Contexto::MenuOpciones);
  MenSes = NuevaAccion(MenOpciones, "MenSes", Contexto::Sesion);
  Separador(MenOpciones, "gggg");
  MenRepFal = NuevaAccion(MenOpciones, "MenRepFal", Contexto::Repaso);

  MenEstdis = NuevoMenu(this, "MenEstdis", Contexto::Estadistica);
  MenGrf = NuevaAccion(MenEstdis, "MenGrf", Contexto::Estadistica);

  MenHlp = NuevoMenu(this, "MenHlp", Contexto::MenuAyuda);
  MenCon = NuevaAccion(MenHlp, "MenCon", Contexto::MenuAyuda);
  MenBus = NuevaAccion(MenHlp, "MenBus", Contexto::MenuAyuda);
  Separador(MenHlp, "rm");
  MenVer = NuevaAccion(MenHlp, "MenVer", Contexto::MenuAyuda);
  Separador(MenHlp, "ef");
  MenSob = NuevaAccion(MenHlp, "MenSob", Contexto::AcercaDe);

  for (QMenu* m : {MenArc, MenOpciones, MenEstdis, MenHlp}) menuBar()->addMenu(m);
}

void FrmPr::Conectar() {
  connect(CmdSalir, &QPushButton::clicked, this, &FrmPr::CmdSalir_Click);
  connect(MenS, &QAction::triggered, this, &FrmPr::MenS_Click);

  connect(MenCT, &QAction::triggered, this, [this] { autoria->MenCT_Click(); });
  connect(MenAp, &QAction::triggered, this, [this] { autoria->MenAp_Click(); });
  connect(MenEli, &QAction::triggered, this, [this] { autoria->MenEli_Click(); });
  connect(CmdGuaPre, &QPushButton::clicked, this, [this] { autoria->CmdGuaPre_Click(); });

  connect(MenSes, &QAction::triggered, this, [this] { estudio->MenSes_Click(); });
  connect(MenRepFal, &QAction::triggered, this, [this] { estudio->MenRepFal_Click(); });
  connect(MenGrf, &QAction::triggered, this, [this] { estudio->MenGrf_Click(); });
  for (int i = 0; i < 3; ++i) connect(TxbRe[i], &CajaTexto::Click, this, [this, i] { estudio->TxbRe_Click(i); });

  connect(MenImp, &QAction::triggered, this, [this] { impresion->MenImp_Click(); });
  connect(MenCopTot, &QAction::triggered, this, [this] { copia->MenCopTot_Click(); });
  connect(MenCopPar, &QAction::triggered, this, [this] { copia->MenCopPar_Click(); });

  connect(CmdHlp, &QPushButton::clicked, this, [this] { ayuda->CmdHlp_Click(); });
  connect(MenCon, &QAction::triggered, this, [this] { ayuda->MenCon_Click(); });
  connect(MenBus, &QAction::triggered, this, [this] { ayuda->MenBus_Click(); });
  connect(MenVer, &QAction::triggered, this, [this] { ayuda->MenVer_Click(); });
  connect(MenSob, &QAction::triggered, this, [this] { ayuda->MenSob_Click(); });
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
  setProperty("ContextoAyuda", Contexto::Ventana);
  AplicarModo(Modo::Reposo);
  CmdGuaPre->setText(Texto(Txt::BotonGuardarPregunta));
  CmdSalir->setText(Texto(Txt::Salir));
  CmdHlp->setText(Texto(Txt::Ayuda));
  const std::pair<QAction*, Txt::Numero> menus[] = {
      {MenCopTot, Txt::MenuCompleta}, {MenCopPar, Txt::MenuParcial}, {MenArc->menuAction(), Txt::MenuTemarios},
      {MenCopSeg->menuAction(), Txt::MenuCopia}, {MenEli, Txt::MenuEliminar}, {MenImp, Txt::MenuImprimir},
      {MenS, Txt::MenuSalir}, {MenOpciones->menuAction(), Txt::MenuEstudio}, {MenSes, Txt::MenuSesion},
      {MenCT, Txt::MenuNuevo}, {MenAp, Txt::MenuAnadir}, {MenSob, Txt::MenuAcercaDe},
      {MenEstdis->menuAction(), Txt::MenuEstadistica}, {MenGrf, Txt::MenuGrafico}, {MenRepFal, Txt::MenuRepetir},
      {MenHlp->menuAction(), Txt::MenuAyuda}, {MenCon, Txt::MenuContenido}, {MenBus, Txt::MenuBuscar},
      {MenVer, Txt::MenuVersion}
  };
  for (const auto& [accion, texto] : menus) accion->setText(Texto(texto));
  CmdHlp->setFocus();
  return true;
}

namespace {
// The look of one mode.
struct Aspecto {
  unsigned fondo;
  bool menus;
  bool cajas;        // the four boxes shown and enabled, CuaInt hidden
  bool escribibles;  // the boxes take typing
  bool guardar;      // CmdGuaPre shown and enabled
  Txt::Numero textoLN;  // the instruction line, shown while the boxes are
  bool enfocarPregunta;
};

const Aspecto& AspectoDe(Modo modo) {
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
    VaciarCajas();
    // Disabled one by one from the top, then hidden: a focus in a box moves down to CmdHlp.
    for (CajaTexto* c : cajas) c->setEnabled(false);
    CuaInt->show();
    for (CajaTexto* c : cajas) c->hide();
  }
  for (CajaTexto* c : cajas) c->setReadOnly(!a.escribibles);
  CmdGuaPre->setEnabled(a.guardar);
  CmdGuaPre->setVisible(a.guardar);
  if (nuevoTemario) ColocarCmdHlp();
  if (a.enfocarPregunta) TxbPe->setFocus();
  modo_ = modo;
  emit modoCambiado(modo);
}

void FrmPr::EntrarPreguntas() { AplicarModo(Modo::Preguntas); }
void FrmPr::EntrarEdicion(bool nuevo) { AplicarModo(Modo::Edicion, nuevo); }
void FrmPr::VolverAlReposo() { AplicarModo(Modo::Reposo); }

void FrmPr::ActivarMenus(bool activos) {
  MenOpciones->menuAction()->setEnabled(activos);
  MenArc->menuAction()->setEnabled(activos);
  MenEstdis->menuAction()->setEnabled(activos);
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

void FrmPr::CmdSalir_Click() {
  // Idle, the button ends the program; otherwise it leaves the session or the editing.
  if (modo_ == Modo::Reposo) MenS_Click();
  else VolverAlReposo();
}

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
