// SPDX-License-Identifier: GPL-3.0-or-later
#include "comun/Banco.h"

#include <QTest>

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <map>

#include "catalogue/Catalogo.h"
#include "formato/Errores.h"
#include "ui/Colores.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"

// Plays the user and the machine for the tests: queues of answers, window actions and draws are
// consumed from the front as the program asks, and logs keep what it asked. PlataformaDePrueba
// gives the Plataforma ownership of these doubles and leaves raw pointers to them, which Programa
// copies before it builds Temarios, then FrmPr, and runs Form_Load. A test must queue its script
// first and trigger the command afterwards, because helpers such as ElegirEntrada only store an
// action for the next window. Banco adds files in a temporary folder and checks of the window's
// state.
int DialogosGuion::MsgBox(const QString& texto, int estilo) {
  mensajes.push_back({texto, estilo});
  if (!respuestas.empty()) {
    const int r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  // Only the low four bits choose the default: style 36 gives 36 & 0x0F = 4 and answers Si, while
  // 16 gives 0 and answers Aceptar.
  return (estilo & 0x0F) == 4 ? Respuesta::Si : Respuesta::Aceptar;
}

QString DialogosGuion::InputBox(const QString& prompt, const QString&) {
  preguntas.push_back(prompt);
  if (entradas.empty()) return {};
  QString r = entradas.front();
  entradas.pop_front();
  return r;
}

void DialogosGuion::Mostrar(QDialog& d) {
  mostrados.push_back(d.objectName());
  if (acciones.empty()) {
    d.reject();
    return;
  }
  // Taken off the queue before it runs, so an action that makes another window open finds the next
  // action in front, not itself.
  Accion a = std::move(acciones.front());
  acciones.pop_front();
  a(d);
  // The dialog is not shown by this method; one that is visible and still open after its action is
  // rejected so that it cannot linger.
  if (d.isVisible()) d.reject();
}

int AzarGuion::Posicion() {
  registro += 'P';
  // With no script the places run 1, 2, 3, 1 and so on. Scripted draws do not advance turno_, so
  // the cycle resumes where it stopped.
  if (posiciones.empty()) return turno_++ % 3 + 1;
  const int p = posiciones.front();
  posiciones.pop_front();
  return p;
}

void ImpresoraRegistro::ImprimirLinea(const QString& texto) {
  if (fallarEnLinea == static_cast<int>(lineas.size())) throw ErrorPlataforma(Err::ErrorImpresora);
  lineas.push_back(texto);
}

RegPregunta Pregunta(const QString& e, const QString& c, const QString& f1, const QString& f2) {
  RegPregunta r;
  r.Enunciado = RegPregunta::Ajustar(e);
  r.Correcta = RegPregunta::Ajustar(c);
  r.Falsa1 = RegPregunta::Ajustar(f1);
  r.Falsa2 = RegPregunta::Ajustar(f2);
  return r;
}

QString SinBlancos(const QString& campo) {
  QString s = campo;
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

std::unique_ptr<Plataforma> PlataformaDePrueba(const QString& carpeta, PartesDePrueba& partes) {
  auto p = std::make_unique<Plataforma>();
  auto d = std::make_unique<DialogosGuion>();
  // The pointer is read before the move, which leaves d null. It stays valid only while the
  // Plataforma keeps this object.
  partes.dialogos = d.get();
  p->dialogos = std::move(d);
  auto s = std::make_unique<SonidoRegistro>();
  partes.sonido = s.get();
  p->sonido = std::move(s);
  auto v = std::make_unique<VisorAyudaRegistro>();
  partes.visor = v.get();
  p->ayuda = std::move(v);
  auto i = std::make_unique<ImpresoraRegistro>();
  partes.impresora = i.get();
  p->impresora = std::move(i);
  auto a = std::make_unique<AzarGuion>();
  partes.azar = a.get();
  p->azar = std::move(a);
  p->unidades = std::make_unique<UnidadesSistema>();
  p->carpetaPrograma = carpeta;
  // Ending the program becomes an exception that unwinds out of the running command, so the test
  // process survives and EsperarFin can detect it.
  p->terminar = [] { throw ProgramaTerminado{}; };
  return p;
}

Programa::Programa(const QString& carpeta, bool conCerrojo) {
  PartesDePrueba partes;
  plataforma = PlataformaDePrueba(carpeta, partes);
  dialogos = partes.dialogos;
  sonido = partes.sonido;
  visor = partes.visor;
  impresora = partes.impresora;
  azar = partes.azar;
  if (conCerrojo) {
    // Shared ownership keeps the lock object alive as long as the lambda and lets the lambda be
    // copied.
    auto instancia = std::make_shared<Instancia>(carpeta);
    plataforma->hayOtraCopia = [instancia] { return !instancia->Adquirir(); };
  }
  // The window is built on references to both the store and the platform, so it comes last;
  // Form_Load runs once hayOtraCopia is in place.
  mod = std::make_unique<Temarios>(*plataforma);
  frm = std::make_unique<FrmPr>(*mod, *plataforma);
  cargado = frm->Form_Load();
}

Programa::~Programa() {
  // The window goes before the store it was built on; the platform member outlives both.
  frm.reset();
  mod.reset();
}

// CarpetaDeBanco is listed before Programa among the bases, so the folder exists when this
// constructor reads its path and is removed after the program is gone.
Banco::Banco() : Programa(carpeta.path()) { EXPECT_TRUE(cargado); }

void Programa::Disparar(const char* nombre) {
  QAction* a = Control<QAction>(*frm, nombre);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isEnabled()) << nombre;
  // Climbs from the command through each enclosing menu, so a submenu's command also needs its
  // outer menus enabled.
  for (auto* m = qobject_cast<QMenu*>(a->parent()); m; m = qobject_cast<QMenu*>(m->parent()))
    EXPECT_TRUE(m->menuAction()->isEnabled()) << nombre << " is in the disabled menu " << m->objectName().toStdString();
  a->trigger();
}

void Programa::Contestar(bool bien) {
  // PosCorrecta counts from 1 and the boxes from 0. With PosCorrecta 3 the right box is 2, and the
  // wrong one clicked is (2 + 1) % 3 = 0.
  const int correcta = PreguntaActual().PosCorrecta - 1;
  emit TxbRe(*frm)[bien ? correcta : (correcta + 1) % 3]->Click();
}

void Programa::HacerSesion(const QString& temario, const std::vector<int>& fallar) {
  // Queued first, because the command's chooser takes its action from the script.
  Elegir(temario);
  Disparar("MenSes");
  // Bounded: a session that never ends fails the test instead of hanging it.
  for (int i = 0; frm->ModoActual() == Modo::Preguntas && i < 100000; ++i)
    Contestar(std::find(fallar.begin(), fallar.end(), PreguntaActual().NumPreg) == fallar.end());
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo) << temario.toStdString();
}

void Banco::EsperarModo(Modo m) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return frm->ModoActual() == m; }, 5000))
      << "mode " << static_cast<int>(frm->ModoActual()) << ", expected " << static_cast<int>(m);
}

void Banco::EsperarAspecto(Modo m) {
  struct Aspecto {
    unsigned fondo;
    bool menus, cajas, escribibles, guardar;
    Txt::Numero linea;
  };
  static const std::map<Modo, Aspecto> aspectos = {
      {Modo::Reposo, {Color::Blanco, true, false, false, false, Txt::InstruccionPreguntas}},
      {Modo::Preguntas, {Color::Marron, false, true, false, false, Txt::InstruccionPreguntas}},
      {Modo::Edicion, {Color::Marron, false, true, true, true, Txt::InstruccionEdicion}}};
  // at() throws for a mode without a row, so a new mode needs one here.
  const Aspecto& a = aspectos.at(m);
  EsperarModo(m);
  EXPECT_EQ(frm->Fondo(), a.fondo);
  for (const char* menu : {"MenArc", "MenOpciones", "MenEstdis"})
    EXPECT_EQ(Control<QMenu>(*frm, menu)->menuAction()->isEnabled(), a.menus) << menu;
  EXPECT_TRUE(Control<QMenu>(*frm, "MenHlp")->menuAction()->isEnabled());
  auto* ln = Control<QLabel>(*frm, "LN");
  EXPECT_EQ(ln->text(), Texto(a.linea));
  // isVisibleTo asks whether the label would show if the window did, so the check works with the
  // main window hidden.
  EXPECT_EQ(ln->isVisibleTo(frm.get()), a.cajas);
  EXPECT_EQ(ln->isEnabled(), a.cajas);
  for (CajaTexto* c : {Control<CajaTexto>(*frm, "TxbPe"), TxbRe(*frm)[0], TxbRe(*frm)[1], TxbRe(*frm)[2]}) {
    SCOPED_TRACE(c->objectName().toStdString());
    EXPECT_EQ(c->isVisibleTo(frm.get()), a.cajas);
    EXPECT_EQ(c->isEnabled(), a.cajas);
    EXPECT_EQ(c->isReadOnly(), !a.escribibles);
    if (m == Modo::Reposo) EXPECT_TRUE(c->toPlainText().isEmpty());
  }
  EXPECT_EQ(Control<QLabel>(*frm, "CuaInt")->isVisibleTo(frm.get()), !a.cajas);
  auto* guardar = Control<QPushButton>(*frm, "CmdGuaPre");
  EXPECT_EQ(guardar->isVisibleTo(frm.get()) && guardar->isEnabled(), a.guardar);
  for (const char* boton : {"CmdSalir", "CmdHlp"}) {
    auto* b = Control<QPushButton>(*frm, boton);
    EXPECT_TRUE(b->isVisibleTo(frm.get()) && b->isEnabled()) << boton;
  }
}

QString Banco::Ruta(const QString& nombre) const { return carpeta.filePath(nombre); }

void Banco::CrearTemario(const QString& nombre, const std::vector<RegPregunta>& preguntas, int bytesExtra) {
  QFile f(Ruta(nombre));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const RegPregunta& r : preguntas) f.write(r.ABytes());
  if (bytesExtra > 0) f.write(QByteArray(bytesExtra, 'x'));
}

void ElegirEntrada(DialogosGuion& dialogos, const QString& nombre) {
  // The name is captured by value because the action runs later, when the caller's string may be
  // gone.
  dialogos.acciones.push_back([nombre](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    ASSERT_NE(lista, nullptr);
    const auto hallados = lista->findItems(nombre, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_EQ(hallados.size(), 1) << nombre.toStdString();
    lista->setCurrentItem(hallados.first());
  });
}

void Listar(DialogosGuion& dialogos, QStringList& nombres) {
  // Captured by reference: the list must outlive the action, and entries are appended to whatever
  // it already holds.
  dialogos.acciones.push_back([&nombres](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->count(); ++i) nombres << lista->item(i)->text();
  });
}

void Nombrar(DialogosGuion& dialogos, const QString& nombre) {
  dialogos.acciones.push_back([nombre](QDialog& d) {
    auto* caja = d.findChild<QLineEdit*>(QStringLiteral("CuaT"));
    ASSERT_NE(caja, nullptr);
    caja->setText(nombre);
    d.findChild<QPushButton*>(QStringLiteral("CmdAcep"))->click();
  });
}

void Teclear(FrmPr& frm, const QString& pregunta, const QString& correcta, const QString& falsa1,
             const QString& falsa2) {
  const QString textos[] = {pregunta, correcta, falsa1, falsa2};
  CajaTexto* cajas[] = {Control<CajaTexto>(frm, "TxbPe"), TxbRe(frm)[0], TxbRe(frm)[1], TxbRe(frm)[2]};
  for (int i = 0; i < 4; ++i) {
    // Emptied first, since insertPlainText adds at the cursor instead of replacing.
    cajas[i]->clear();
    cajas[i]->insertPlainText(textos[i]);
  }
}

std::vector<RegPregunta> PreguntasNumeradas(int n) {
  std::vector<RegPregunta> v;
  for (int k = 1; k <= n; ++k)
    v.push_back(Pregunta(QStringLiteral("Pregunta %1").arg(k), QStringLiteral("Correcta %1").arg(k),
                         QStringLiteral("Falsa uno %1").arg(k), QStringLiteral("Falsa dos %1").arg(k)));
  return v;
}

void EscribirTemario(const QString& ruta, int n) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
  for (const RegPregunta& r : PreguntasNumeradas(n)) f.write(r.ABytes());
}

void Banco::EsperarFin(const std::function<void()>& f) { EXPECT_THROW(f(), ProgramaTerminado); }

const DialogosGuion::Mensaje& Banco::UltimoMensaje() const {
  // Static, so the returned reference stays valid when nothing was logged. A reference into the
  // log may dangle once another message is added.
  static const DialogosGuion::Mensaje vacio{};
  return dialogos->mensajes.empty() ? vacio : dialogos->mensajes.back();
}
