// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up syllabi to drive A: or B:, the drives being folders named by their variables.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>
#include <atomic>
#include <set>

#include "backup/Disquete.h"
#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/Montajes.h"

namespace {
// Passes everything on to the bench's dialogs; logs input box titles and lets a test act
// while the drive letter is being asked.
class DialogosObservados : public Dialogos {
 public:
  // Takes ownership of the wrapped dialogs, which therefore live as long as this object does.
  explicit DialogosObservados(std::unique_ptr<Dialogos> d) : dentro_(std::move(d)) {}
  std::vector<QString> titulos;
  // Empty unless a test sets it. It runs after the title is logged and before the answer is
  // fetched, so the order is already under way and does not yet know the letter.
  std::function<void()> alPreguntar;
  int MsgBox(const QString& t, int e) override { return dentro_->MsgBox(t, e); }
  QString InputBox(const QString& p, const QString& t) override {
    titulos.push_back(t);
    if (alPreguntar) alPreguntar();
    return dentro_->InputBox(p, t);
  }
  void Mostrar(QDialog& d) override { dentro_->Mostrar(d); }

 private:
  std::unique_ptr<Dialogos> dentro_;
};

// The real drives, with a log of the letter each backup asked for.
class UnidadesObservadas : public Unidades {
 public:
  explicit UnidadesObservadas(std::unique_ptr<Unidades> u) : dentro_(std::move(u)) {}
  std::vector<QString> letras;
  std::unique_ptr<DestinoCopia> Abrir(const QString& letra, const QStringList& temarios) override {
    // Logged before the drive is opened and exactly as it came, so an attempt that fails in Abrir
    // is on record too.
    letras.push_back(letra);
    return dentro_->Abrir(letra, temarios);
  }

 private:
  std::unique_ptr<Unidades> dentro_;
};

// Puts the two observers between the program and the bench's platform. Banco has already built the
// form when this constructor runs, so the swap is seen only by code that looks the dialogs and
// drives up in the platform at each use; a pointer kept from earlier would bypass the observers.
class CopiaSeguridad : public Banco {
 protected:
  CopiaSeguridad() {
    // The move leaves the platform without dialogs until the wrapper is put in two lines below.
    // The bench's own pointer, dialogos, still reaches the scripted dialogs, now held inside the
    // wrapper.
    auto o = std::make_unique<DialogosObservados>(std::move(plataforma->dialogos));
    observados = o.get();
    plataforma->dialogos = std::move(o);
    auto u = std::make_unique<UnidadesObservadas>(std::move(plataforma->unidades));
    unidades = u.get();
    plataforma->unidades = std::move(u);
    qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidadA.path()));
    qputenv("ZORVAL_UNIDAD_B", QFile::encodeName(unidadB.path()));
  }
  // The variables belong to the whole process; left set, they would point later tests at folders
  // that are deleted with this fixture.
  ~CopiaSeguridad() override {
    qunsetenv("ZORVAL_UNIDAD_A");
    qunsetenv("ZORVAL_UNIDAD_B");
  }
  // The syllabi of the program folder in the order the backup meets them.
  QStringList Orden() const { return Carpeta::Enumerar(mod->RutaApl, QStringLiteral(".pre")); }
  // A missing copy reads as the marker of Contenido, so it cannot match a real syllabus.
  void CopiadoIgual(const QTemporaryDir& unidad, const QString& nombre) {
    EXPECT_EQ(Contenido(unidad.filePath(nombre)), Leer(nombre)) << nombre.toStdString();
  }

  QTemporaryDir unidadA, unidadB;
  // Borrowed pointers: the platform owns both observers, and they are valid only while it keeps
  // them.
  DialogosObservados* observados;
  UnidadesObservadas* unidades;
};

// Only names that the backup must pass over are present, the bare extension among them. The empty
// list of questions shows that the search for syllabi comes before the letter is asked.
TEST_F(CopiaSeguridad, SinTemariosAvisaYNoPreguntaNada) {
  Escribir(Ruta(".oculto.pre"), "x");  // hidden files are not syllabi
  Escribir(Ruta("notas.txt"), "x");
  Escribir(Ruta(".pre"), "x");
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(52, 17)}));
  EXPECT_TRUE(dialogos->preguntas.empty());
}

// The extension counts in any of three spellings, and each copy keeps the spelling of its
// syllabus.
TEST_F(CopiaSeguridad, CompletaCopiaCadaTemarioEnLaRaizConSusBytes) {
  CrearTemario("historia.pre", 2);
  CrearTemario("GEO.PRE", 1);
  CrearTemario("mates.Pre", 3);
  Escribir(Ruta(".oculto.pre"), "x");
  Escribir(Ruta("notas.txt"), "x");
  dialogos->entradas = {"A"};
  Disparar("MenCopTot");
  EXPECT_EQ(dialogos->preguntas, std::vector<QString>{Texto(44)});
  EXPECT_EQ(observados->titulos, std::vector<QString>{"ZORVAL"});
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));  // no message tells it is done
  EXPECT_EQ(Listado(unidadA.path()), (QStringList{"GEO.PRE", "historia.pre", "mates.Pre"}));
  for (const char* n : {"GEO.PRE", "historia.pre", "mates.Pre"}) CopiadoIgual(unidadA, n);
  EXPECT_TRUE(Listado(unidadB.path()).isEmpty());
  // The order ends at rest with the module's file slot closed, ready for the next order.
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
  EXPECT_FALSE(mod->Ranura.Abierta());
}

TEST_F(CopiaSeguridad, SoloLasCuatroLetrasExactasSirvenYLoDemasSePreguntaOtraVez) {
  struct Caso {
    std::deque<QString> entradas;
    const char* letra;  // the letter the copy uses, as typed; "" for no copy
  };
  const std::vector<Caso> casos = {
      {{"a"}, "a"},         {{"A"}, "A"}, {{"b"}, "b"}, {{"B"}, "B"}, {{"a:", " a", "a ", "c", "ab", "A:\\", "b"}, "b"},
      {{""}, ""},  // cancel or an empty box: nothing else happens
      {{"x", "1", ""}, ""},
  };
  CrearTemario("historia.pre", 1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.entradas.front().toStdString() + " .. " + c.entradas.back().toStdString());
    dialogos->mensajes.clear();
    dialogos->preguntas.clear();
    unidades->letras.clear();
    QFile::remove(unidadA.filePath("historia.pre"));
    QFile::remove(unidadB.filePath("historia.pre"));
    dialogos->entradas = c.entradas;
    Disparar("MenCopTot");
    EXPECT_EQ(dialogos->preguntas.size(), c.entradas.size());
    const QString letra = QString::fromLatin1(c.letra);
    EXPECT_EQ(Mensajes(*dialogos), letra.isEmpty() ? Avisos{} : Avisos{Aviso(15, 65)});
    EXPECT_EQ(unidades->letras, letra.isEmpty() ? std::vector<QString>{} : std::vector<QString>{letra});
    EXPECT_EQ(QFile::exists(unidadA.filePath("historia.pre")), letra.toUpper() == "A");
    EXPECT_EQ(QFile::exists(unidadB.filePath("historia.pre")), letra.toUpper() == "B");
  }
}

TEST_F(CopiaSeguridad, CancelarElDisqueteNoCopiaNada) {
  CrearTemario("historia.pre", 1);
  for (QAction* orden : {Control<QAction>(*frm, "MenCopTot"), Control<QAction>(*frm, "MenCopPar")}) {
    SCOPED_TRACE(orden->objectName().toStdString());
    dialogos->mensajes.clear();
    // The partial order opens the chooser first and needs a queued choice; in the full order that
    // choice would stay in the queue unused.
    if (orden == Control<QAction>(*frm, "MenCopPar")) Elegir("historia.pre");
    dialogos->entradas = {"a"};
    // Without this reply the script would accept: the style is 65, and 65 & 0x0F is 1, not the 4
    // that stands for a yes or no question.
    dialogos->respuestas = {Respuesta::Cancelar};
    orden->trigger();
    EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
    EXPECT_TRUE(Listado(unidadA.path()).isEmpty());
  }
}

TEST_F(CopiaSeguridad, ParcialCopiaSoloElElegido) {
  CrearTemario("historia.pre", 1);
  CrearTemario("geo.pre", 2);
  Elegir("geo.pre");
  dialogos->entradas = {"b"};
  Disparar("MenCopPar");
  EXPECT_EQ(dialogos->mostrados, std::vector<QString>{"FrmCuadroLista"});
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado(unidadB.path()), QStringList{"geo.pre"});
  CopiadoIgual(unidadB, "geo.pre");
  EXPECT_EQ(mod->Temario, "geo.pre");
}

// With no action queued, the bench rejects the chooser. The order must stop there, with no
// question, no message and no syllabus name set.
TEST_F(CopiaSeguridad, ParcialCanceladaEnLaListaNoPreguntaLaUnidad) {
  CrearTemario("historia.pre", 1);
  Disparar("MenCopPar");  // the chooser is closed without a choice
  EXPECT_EQ(dialogos->mostrados, std::vector<QString>{"FrmCuadroLista"});
  EXPECT_TRUE(dialogos->preguntas.empty());
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_EQ(mod->Temario, "");
}

TEST_F(CopiaSeguridad, ParcialDeUnTemarioDesaparecidoTerminaElPrograma) {
  CrearTemario("historia.pre", 1);
  // The file vanishes after it was chosen, before the backup looks for it.
  Elegir("historia.pre");
  auto elegir = std::move(dialogos->acciones.back());
  // Wraps the queued choice so that the file is deleted right after its name is picked from the
  // list. The choice was moved out of the queue first and is captured by value, so the new action
  // carries its own copy.
  dialogos->acciones.back() = [this, elegir](QDialog& d) {
    elegir(d);
    QFile::remove(Ruta("historia.pre"));
  };
  // Ending the program is an exception on the bench; it leaves the order before the letter is
  // asked.
  EsperarFin([&] { Disparar("MenCopPar"); });
  EXPECT_TRUE(dialogos->preguntas.empty());
  EXPECT_TRUE(Listado(unidadA.path()).isEmpty());
}

TEST_F(CopiaSeguridad, UnaCopiaAnteriorSeSustituyeSinPreguntarAunqueDifieraEnMayusculas) {
  CrearTemario("historia.pre", 3);
  Escribir(unidadA.filePath("HISTORIA.PRE"), "copia antigua");
  Escribir(unidadA.filePath("otro.pre"), "ajeno");
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  // The old copy's spelling stays while its bytes are replaced. A separate historia.pre would show
  // here as a third entry.
  EXPECT_EQ(Listado(unidadA.path()), (QStringList{"HISTORIA.PRE", "otro.pre"}));
  EXPECT_EQ(Contenido(unidadA.filePath("HISTORIA.PRE")), Leer("historia.pre"));
  EXPECT_EQ(Contenido(unidadA.filePath("otro.pre")), "ajeno");
}

// Twins "a.pre" and "A.PRE" on a drive that tells the cases apart: each to its own name with
// its own questions, also where an older copy in a third spelling waits on the drive.
TEST_F(CopiaSeguridad, GemelosEnMayusculasVaCadaUnoASuNombre) {
  CrearTemario("a.pre", {Pregunta("Minúscula", "x", "y", "z")});
  // One twin has one record and the other two, so a copy that landed under the wrong name cannot
  // compare equal.
  CrearTemario("A.PRE", {Pregunta("MAYÚSCULA", "x", "y", "z"), Pregunta("Otra", "x", "y", "z")});
  Escribir(unidadA.filePath("A.pre"), "copia antigua de otra forma");
  // The second round meets both copies already on the drive, where a match that ignored case could
  // send one twin over the other.
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    SCOPED_TRACE(vuelta);
    dialogos->mensajes.clear();
    dialogos->entradas = {"a"};
    Disparar("MenCopTot");
    EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
    CopiadoIgual(unidadA, "a.pre");
    CopiadoIgual(unidadA, "A.PRE");
  }
  EXPECT_EQ(Contenido(unidadA.filePath("A.pre")), "copia antigua de otra forma") << "a third syllabus to the user";
}

TEST_F(CopiaSeguridad, UnidadNoDisponibleAvisaUnaVezYNoCopiaMas) {
  // Two ways to have no drive: a path that does not exist and one that is a plain file. Three
  // syllabi are waiting, so a single message 37 shows that the first failure ends the order.
  for (const char* cual : {"no-existe", "archivo"}) {
    SCOPED_TRACE(cual);
    QTemporaryDir otra;
    Escribir(otra.filePath("archivo"), "x");
    qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(otra.filePath(cual)));
    for (const char* n : {"a.pre", "b.pre", "c.pre"}) CrearTemario(n, 1);
    dialogos->mensajes.clear();
    dialogos->entradas = {"A"};
    Disparar("MenCopTot");
    EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
    // The missing folder must not be created by the attempt either.
    EXPECT_EQ(Listado(otra.path()), QStringList{"archivo"});
  }
}

TEST_F(CopiaSeguridad, OtroErrorDaElMensajeGeneralYTerminaLaOrden) {
  for (const char* n : {"a.pre", "b.pre", "c.pre"}) CrearTemario(n, 1);
  // The names are taken in the order of the enumeration, so the test does not depend on which of
  // the three comes second.
  const QStringList orden = Orden();
  // A folder on the diskette with the second syllabus's name cannot be replaced by a file.
  ASSERT_TRUE(QDir(unidadA.path()).mkdir(orden[1]));
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), AvisoGeneral()}));
  // The first copy, made before the failure, stays; the second name is the folder made above; the
  // third is absent because the order stopped. Sorted, since Listado returns its entries by name.
  QStringList quedan{orden[0], orden[1]};
  quedan.sort();
  EXPECT_EQ(Listado(unidadA.path()), quedan);  // no temporary file left
  CopiadoIgual(unidadA, orden[0]);

  dialogos->mensajes.clear();
  Elegir(orden[1]);
  dialogos->entradas = {"a"};
  Disparar("MenCopPar");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), AvisoGeneral()}));
  EXPECT_EQ(Listado(unidadA.path()), quedan);
}

TEST_F(CopiaSeguridad, TemarioDesaparecidoDuranteLaCompletaTerminaLaOrden) {
  for (const char* n : {"a.pre", "b.pre", "c.pre"}) CrearTemario(n, 1);
  const QStringList orden = Orden();
  // Runs while the letter is being asked. The list of syllabi is already made by then, so the
  // backup still expects the deleted one and names it in its message.
  observados->alPreguntar = [&] { QFile::remove(Ruta(orden[1])); };
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), {(Texto(6) + orden[1]).toStdString(), 17}}));
  // The first syllabus was copied before the gap was met, and the third is not tried after it.
  EXPECT_EQ(Listado(unidadA.path()), QStringList{orden[0]});
}

// A drive in memory where each copy takes a while; the copies numbered in llenas (from 0, in
// the order they are tried) find it full.
class UnidadLenta : public Unidades {
 public:
  UnidadLenta(int msPorCopia, std::set<int> llenas) : ms_(msPorCopia), llenas_(std::move(llenas)) {}
  std::atomic<int> copiadas{0};
  std::unique_ptr<DestinoCopia> Abrir(const QString&, const QStringList&) override {
    return std::make_unique<Destino>(*this);
  }

 private:
  struct Destino : DestinoCopia {
    explicit Destino(UnidadLenta& u) : u(u) {}
    void Copiar(const QString&, const QString&) override {
      ::usleep(static_cast<useconds_t>(u.ms_) * 1000);
      if (u.llenas_.count(u.intentos_++)) throw ErrorPlataforma(Err::DiscoLleno);
      ++u.copiadas;
    }
    UnidadLenta& u;
  };
  const int ms_;
  const std::set<int> llenas_;
  int intentos_ = 0;
};

// Long backups onto a slow drive, with what the user would see of the progress window.
class CopiaLarga : public CopiaSeguridad {
 protected:
  // n syllabi at ms each; the copies in llenas find the drive full, and the box of each waits
  // espera ms with the window's events handled.
  void Copiar(int n, int ms, std::set<int> llenas, int espera = 0) {
    for (int i = 0; i < n; ++i) CrearTemario(QStringLiteral("t%1.pre").arg(i, 3, 10, QLatin1Char('0')), 1);
    auto u = std::make_unique<UnidadLenta>(ms, std::move(llenas));
    lenta = u.get();
    plataforma->unidades = std::move(u);
    plataforma->dialogos =
        std::make_unique<DialogosAlAvisar>(std::move(plataforma->dialogos), [this, espera](const QString& t) {
          if (t != Texto(36)) return;
          cajas.push_back({reloj.elapsed(), Avance() && Avance()->isVisible()});
          QElapsedTimer abierta;
          abierta.start();
          while (abierta.elapsed() < espera) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
          finCaja = reloj.elapsed();
        });
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, [&] {
      ++latidos;
      if (Avance() && Avance()->isVisible()) {
        if (primeraVista < 0) primeraVista = reloj.elapsed();
        if (!cajas.empty() && primeraTrasCaja < 0) primeraTrasCaja = reloj.elapsed();
      }
      if (alMirar) alMirar();
    });
    mirar.start(20);
    dialogos->entradas = {"a"};
    reloj.start();
    Disparar("MenCopTot");
  }
  static QProgressDialog* Avance() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QProgressDialog*>(w)) return d;
    return nullptr;
  }

  struct Caja {
    qint64 cuando;
    bool tapada;  // the progress window visible while the box is open
  };
  UnidadLenta* lenta = nullptr;
  QElapsedTimer reloj;
  std::vector<Caja> cajas;
  qint64 finCaja = -1, primeraVista = -1, primeraTrasCaja = -1;
  int latidos = 0;
  std::function<void()> alMirar;
};

// The window is painted and its timers run while a long backup goes on; no input reaches it.
TEST_F(CopiaLarga, NoDetieneLaVentana) {
  int alPrimerLatido = -1;
  alMirar = [&] {
    if (alPrimerLatido < 0) alPrimerLatido = lenta->copiadas;
  };
  Copiar(100, 5, {});
  EXPECT_EQ(lenta->copiadas, 100);
  EXPECT_LT(alPrimerLatido, 100) << "the timer ran only after the backup";
  EXPECT_GE(latidos, static_cast<int>(reloj.elapsed() / 20 / 3)) << "the window stopped while the backup ran";
}

// The progress window shows after a second of copying; a box hides it and stops its clock.
TEST_F(CopiaLarga, LaVentanaDeAvanceSeOcultaYSuRelojSeParaConCadaCaja) {
  Copiar(60, 30, {40}, 300);  // a box half way, the window shown
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_GE(primeraVista, 900);
  EXPECT_LT(primeraVista, cajas[0].cuando);
  EXPECT_FALSE(cajas[0].tapada) << "the progress window stayed over the box";
  EXPECT_GE(primeraTrasCaja, finCaja) << "hidden while the box is open, then back";
}

TEST_F(CopiaLarga, TrasUnaCajaAlEmpezarLaVentanaSaleAlSegundoDeCopia) {
  Copiar(60, 30, {2}, 500);
  ASSERT_EQ(cajas.size(), 1u);
  ASSERT_GE(primeraVista, 0) << "the progress window never showed after the box";
  const qint64 antes = cajas[0].cuando, copiando = antes + (primeraVista - finCaja);
  EXPECT_GE(copiando, 900) << "the box's time counted as copying";
  EXPECT_LT(copiando, 1400);
}

// Closed by the user before a box, the progress window stays closed to the end.
TEST_F(CopiaLarga, LaVentanaDeAvanceCerradaNoVuelveTrasUnaCaja) {
  alMirar = [&] {
    if (cajas.empty() && Avance() && Avance()->isVisible()) Avance()->close();
  };
  Copiar(60, 30, {45}, 100);
  ASSERT_EQ(cajas.size(), 1u);
  ASSERT_GE(primeraVista, 0);
  EXPECT_LT(primeraTrasCaja, 0) << "the closed progress window came back after the box";
}

// A box of the backup left open for a second and a half, as a reader leaves it: the progress
// window never shows over it (it would take the keyboard from the box).
TEST_F(CopiaSeguridad, LaVentanaDeAvanceNuncaTapaUnaCajaDeLaCopia) {
  CrearTemario("uno.pre", 1);
  CrearTemario("dos.pre", 1);
  qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidadA.filePath("no-existe")));
  bool tapada = false;
  plataforma->dialogos = std::make_unique<DialogosAlAvisar>(std::move(plataforma->dialogos), [&](const QString& t) {
    if (t != Texto(37)) return;
    QElapsedTimer leyendo;
    leyendo.start();
    while (leyendo.elapsed() < 1500) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      for (QWidget* w : QApplication::topLevelWidgets())
        tapada = tapada || (qobject_cast<QProgressDialog*>(w) && w->isVisible());
    }
  });
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
  EXPECT_FALSE(tapada) << "the progress window opened over the box";
}

TEST(Unidades, SoloUnVolumenMontadoEsUnaUnidad) {
  QTemporaryDir vacia;
  const struct {
    QString carpeta;
    bool montado;
  } casos[] = {{"/", true}, {"/proc", true}, {vacia.path(), false}, {vacia.filePath("no-existe"), false}};
  for (const auto& c : casos) EXPECT_EQ(Montajes::EsPuntoDeMontaje(c.carpeta), c.montado) << c.carpeta.toStdString();
}
}  // namespace

namespace {
// What a block device's folder under /sys/devices says of it by its path alone; the others
// are taken away only where the kernel marks their disk removable.
TEST(Unidades, UnaMemoriaSeReconocePorLaRutaDeSuDispositivo) {
  const struct {
    const char* ruta;
    bool extraible;
  } casos[] = {
      {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", true},
      {"/sys/devices/pci0000:00/0000:00:1e.6/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", true},
      {"/sys/devices/virtual/block/loop3", true},
      {"/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2", false},
      {"/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p2", false},
      {"/sys/devices/virtual/block/dm-0", false},
  };
  for (const auto& c : casos) EXPECT_EQ(Montajes::ExtraiblePorSuRuta(c.ruta), c.extraible) << c.ruta;
  EXPECT_EQ(Montajes::SinEscapes("/media/ana/ZETA\\040DOS\\134x"), "/media/ana/ZETA DOS\\x");
  EXPECT_EQ(Montajes::SinEscapes("/media/ana/A\\040"), "/media/ana/A ");  // an escape that ends the field
}
}  // namespace
