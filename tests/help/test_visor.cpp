// SPDX-License-Identifier: GPL-3.0-or-later
// The real help viewer over the help file the build makes.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <string_view>

#include "Version.h"
#include "comun/Archivos.h"
#include "comun/Hijo.h"
#include "app/ContextosAyuda.h"
#include "help/Entorno.h"
#include "help/Espera.h"
#include "visor/VisorAyudaQt.h"

namespace {
// Drives a real VisorAyudaQt over ZORVAL.HLP and reads the result back from the widgets in its
// window, then opens the same file with QHelpEngineCore to check its links and identifiers. The
// kTemas table feeds both halves: it gives the page and words expected for a context number, and
// its length is the page count expected of the tree and of the file. Each Visor test starts with a
// viewer of its own, asks it for a topic, the contents or a search, and waits for the page through
// Muestra. Notices about unusable files or numbers are read as soon as the call returns.
#define kCadena(x) #x
// The extra step lets the argument expand before # quotes it. With ZORVAL_VERSION_MAYOR defined as
// 2 this gives "2", while kCadena alone would give "ZORVAL_VERSION_MAYOR".
#define kCadenaDe(x) kCadena(x)
// Adjacent literals join at compile time, so 2 and 5 make "2.5", which can then sit inside the
// literal of the version row in kTemas.
#define kVersion kCadenaDe(ZORVAL_VERSION_MAYOR) "." kCadenaDe(ZORVAL_VERSION_MENOR)
// ZORVAL_CARPETA must be a macro holding a string literal, because it is joined to the file name
// at compile time.
const QString kAyuda = QStringLiteral(ZORVAL_CARPETA "/ZORVAL.HLP");

// What each topic's page must show: its title and something it tells the user.
const struct {
  const char* pagina;
  const char* titulo;
  const char* dice;
} kLoQueDice[] = {
    {"contenido.html", "Ayuda de ZORVAL", "Los menús"},
    {"version.html", "Versión del programa", "Versión beta " kVersion " reducida"},
    {"temarios.html", "El menú Temarios", "como mucho 10 preguntas"},
    {"estudio.html", "El menú Estudio", "Repetir preguntas falladas"},
    {"estadistica.html", "Estadística: el gráfico", "en rojo, los fallos"},
    {"menu-ayuda.html", "El menú Ayuda", "Buscar ayuda sobre..."},
    {"salir.html", "Salir", "sin preguntar"},
    {"acerca.html", "Acerca de ZORVAL", "copyright"},
    {"nuevo.html", "Crear un temario nuevo", "De 1 a 40 caracteres"},
    {"eliminar.html", "Eliminar un temario", "No se puede deshacer"},
    {"anadir.html", "Añadir preguntas a un temario", "Temario lleno"},
    {"imprimir.html", "Imprimir un temario", "A-, B- y C-"},
    {"copia.html", "Copia de seguridad", "disquetera A o B"},
    {"sesion.html", "Sesión de preguntas", "en el orden en que se escribieron"},
    {"repetir.html", "Repetir preguntas falladas", "No hay preguntas falladas para repetir"},
    {"reposo.html", "La ventana principal en reposo", "cierra el programa"},
    {"responder.html", "Respondiendo preguntas", "F2"},
    {"escribir.html", "Escribiendo preguntas", "Guardar pregunta"},
    {"copia-completa.html", "Copia de seguridad completa", "No hay temarios para copiar"},
    {"copia-parcial.html", "Copia de seguridad parcial", "un solo"},
};

QString Normal(QString s) {
  return s.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

class Visor : public ::testing::Test {
 protected:
  // The explicit reset puts the viewer's end before processEvents, so events its destruction
  // leaves queued can be handled here and not in the next test.
  ~Visor() override {
    visor.reset();
    QCoreApplication::processEvents();
  }
  // Finds a widget by type and object name, so renaming one in the viewer breaks these tests.
  // Gives null when there is no window or no such child.
  template <class T>
  T* Parte(const char* nombre) const {
    return visor->Ventana() ? visor->Ventana()->findChild<T*>(QLatin1String(nombre)) : nullptr;
  }
  QTextBrowser* TemaVisto() const { return Parte<QTextBrowser>("Tema"); }
  // Empty when there is no topic widget, so a text check fails instead of crashing.
  QString Texto() const { return TemaVisto() ? Normal(TemaVisto()->toPlainText()) : QString(); }
  // Compares only the last part of the address: a source ending in /doc/copia.html matches
  // "copia.html", whatever its scheme or folder.
  bool Muestra(const QString& pagina) const {
    return Esperar([&] { return TemaVisto() && TemaVisto()->source().fileName() == pagina; });
  }

  std::unique_ptr<VisorAyudaQt> visor = std::make_unique<VisorAyudaQt>();
};

TEST_F(Visor, CadaNumeroDeContextoAbreSuTema) {
  ASSERT_TRUE(QFile::exists(kAyuda));
  for (const Contexto::Tema& t : Contexto::kTemas) {
    SCOPED_TRACE(t.numero);
    visor->AbrirTema(kAyuda, t.numero);
    ASSERT_TRUE(Muestra(QLatin1String(t.pagina))) << TemaVisto()->source().toString().toStdString();
    EXPECT_EQ(TemaVisto()->source().scheme(), "qthelp");
    const QString texto = Texto();
    for (const auto& d : kLoQueDice) {
      if (std::string_view(d.pagina) != t.pagina) continue;
      EXPECT_TRUE(texto.contains(QString::fromUtf8(d.titulo))) << texto.toStdString();
      EXPECT_TRUE(texto.contains(QString::fromUtf8(d.dice))) << texto.toStdString();
    }
    EXPECT_GT(texto.size(), 200);
  }
}

TEST_F(Visor, VentanaPropiaNoModalQueSeReutiliza) {
  visor->AbrirTema(kAyuda, 82);
  QWidget* ventana = visor->Ventana();
  ASSERT_NE(ventana, nullptr);
  EXPECT_TRUE(ventana->isVisible());
  EXPECT_TRUE(ventana->isWindow());
  EXPECT_EQ(ventana->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(ventana->windowTitle().contains(QStringLiteral("Sesión de preguntas")));

  // The pointer taken earlier is used again after this, so closing must hide the window and not
  // delete it.
  ventana->close();
  visor->AbrirContenido(kAyuda);
  EXPECT_EQ(visor->Ventana(), ventana);
  EXPECT_TRUE(ventana->isVisible());
  int ventanas = 0;
  // topLevelWidgets also lists hidden windows, so a second viewer window left closed would be
  // counted too.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("VisorAyuda")) ++ventanas;
  EXPECT_EQ(ventanas, 1);
}

TEST_F(Visor, ContenidoMuestraElArbolYLaPaginaPrincipal) {
  visor->AbrirContenido(kAyuda);
  ASSERT_TRUE(Muestra(QStringLiteral("contenido.html")));
  EXPECT_EQ(Parte<QTabWidget>("Pestanas")->currentIndex(), 0);
  QAbstractItemModel* arbol = Parte<QTreeView>("Contenido")->model();
  ASSERT_TRUE(Esperar([&] { return arbol->rowCount() > 0; }));
  const QModelIndex raiz = arbol->index(0, 0);
  EXPECT_EQ(raiz.data().toString(), "Ayuda de ZORVAL");
  // Every topic is in the tree.
  int paginas = 0;
  std::function<void(const QModelIndex&)> contar = [&](const QModelIndex& padre) {
    for (int i = 0; i < arbol->rowCount(padre); ++i) {
      ++paginas;
      contar(arbol->index(i, 0, padre));
    }
  };
  contar(QModelIndex());
  EXPECT_EQ(paginas, static_cast<int>(std::size(Contexto::kTemas)));

  // A click in the tree opens that page; a link in the page opens its target.
  auto* vista = Parte<QTreeView>("Contenido");
  const QModelIndex primera = arbol->index(0, 0, raiz);
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(primera).center());
  EXPECT_TRUE(Muestra(QStringLiteral("reposo.html")));
  // As a click on a link does: the address resolved against the page on show.
  TemaVisto()->setSource(TemaVisto()->source().resolved(QUrl(QStringLiteral("nuevo.html"))));
  EXPECT_TRUE(Muestra(QStringLiteral("nuevo.html")));
  EXPECT_TRUE(Texto().contains(QStringLiteral("Crear un temario nuevo")));
  // The tree follows the page on show.
  EXPECT_EQ(vista->currentIndex().data().toString(), "Crear un temario nuevo");
  visor->AbrirTema(kAyuda, 404);
  EXPECT_TRUE(Muestra(QStringLiteral("copia-parcial.html")));
  EXPECT_EQ(vista->currentIndex().data().toString(), "Copia de seguridad parcial");
}

TEST_F(Visor, BusquedaPorPalabraEmpiezaVaciaYEncuentra) {
  visor->AbrirBusqueda(kAyuda, QString());
  EXPECT_EQ(Parte<QTabWidget>("Pestanas")->currentIndex(), 1);
  auto* buscar = Parte<QLineEdit>("Buscar");
  auto* indice = Parte<QListView>("Indice");
  ASSERT_NE(buscar, nullptr);
  EXPECT_TRUE(buscar->text().isEmpty());
  ASSERT_TRUE(Esperar([&] { return indice->model() && indice->model()->rowCount() > 50; }));

  QTest::keyClicks(buscar, QStringLiteral("disquete"));
  ASSERT_TRUE(Esperar([&] { return indice->currentIndex().isValid(); }));
  EXPECT_TRUE(indice->currentIndex().data().toString().contains(QStringLiteral("disquete"), Qt::CaseInsensitive));
  for (int i = 0; i < indice->model()->rowCount(); ++i)
    EXPECT_TRUE(
        indice->model()->index(i, 0).data().toString().contains(QStringLiteral("disquete"), Qt::CaseInsensitive));
  QTest::keyClick(buscar, Qt::Key_Return);
  EXPECT_TRUE(Muestra(QStringLiteral("copia.html")));

  // Asking again starts from an empty field.
  visor->AbrirBusqueda(kAyuda, QString());
  EXPECT_TRUE(buscar->text().isEmpty());
}

// A user with a USB stick finds how to back up to it under any of the words people use.
TEST_F(Visor, LaBusquedaLlevaDeLaMemoriaUsbALaCopia) {
  visor->AbrirBusqueda(kAyuda, QString());
  auto* buscar = Parte<QLineEdit>("Buscar");
  auto* indice = Parte<QListView>("Indice");
  ASSERT_NE(buscar, nullptr);
  ASSERT_TRUE(Esperar([&] { return indice->model() && indice->model()->rowCount() > 50; }));
  for (const QString palabra : {QStringLiteral("USB"), QStringLiteral("memoria"), QStringLiteral("lápiz")}) {
    SCOPED_TRACE(palabra.toStdString());
    // Without this the second word would be added to the first, giving "USBmemoria".
    buscar->clear();
    for (const QChar c : palabra) {  // typed key by key, the accented letter as a Spanish keyboard sends it
      // The line edit inserts the text carried by the event, so no key code is needed for "á".
      QTest::sendKeyEvent(QTest::Press, buscar, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, buscar, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ASSERT_TRUE(Esperar([&] { return indice->currentIndex().isValid(); }));
    EXPECT_TRUE(indice->currentIndex().data().toString().contains(palabra, Qt::CaseInsensitive));
    QTest::keyClick(buscar, Qt::Key_Return);
    EXPECT_TRUE(Muestra(QStringLiteral("copia.html")));
  }
}

// The folder holds only the upper-case name, so where file names are case-sensitive the viewer has
// to look for the file ignoring case.
TEST_F(Visor, NombreEnMinusculasEncuentraElArchivo) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(QFile::copy(kAyuda, carpeta.filePath(QStringLiteral("ZORVAL.HLP"))));
  visor->AbrirTema(carpeta.filePath(QStringLiteral("zorval.hlp")), 110);
  EXPECT_TRUE(Muestra(QStringLiteral("responder.html")));
}

// What the viewer says about a file it cannot use, in its own window, without stopping anyone.
TEST_F(Visor, ArchivoQueFaltaODanadoLoAvisaLaVentana) {
  QTemporaryDir carpeta;
  QFile basura(carpeta.filePath(QStringLiteral("BASURA.HLP")));
  ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
  // Has a plausible size but no help file structure at all.
  basura.write(QByteArray(20000, 'x'));
  basura.close();
  QFile original(kAyuda);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  QFile cortado(carpeta.filePath(QStringLiteral("CORTADO.HLP")));
  ASSERT_TRUE(cortado.open(QIODevice::WriteOnly));
  // Keeps the genuine beginning and loses the rest: 30000 bytes of a 90000-byte file. A check of
  // the first bytes alone would not notice.
  cortado.write(original.read(original.size() / 3));
  // Closing flushes the buffered bytes, so the viewer reads exactly the cut file.
  cortado.close();
  QFile vacio(carpeta.filePath(QStringLiteral("VACIO.HLP")));
  ASSERT_TRUE(vacio.open(QIODevice::WriteOnly));
  vacio.close();

  // FALTA.HLP is deliberately never created above; the other three exist and must be told apart
  // from it by the message.
  const struct {
    const char* archivo;
    const char* dice;
  } casos[] = {
      {"FALTA.HLP", "No se encuentra el archivo de ayuda"},
      {"BASURA.HLP", "está dañado"},
      {"CORTADO.HLP", "está dañado"},
      {"VACIO.HLP", "está dañado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.archivo);
    const QString ruta = carpeta.filePath(QLatin1String(c.archivo));
    // Contents, search and topic each have to give the notice, in the same viewer and one after
    // another.
    for (int forma = 0; forma < 3; ++forma) {
      if (forma == 0) visor->AbrirContenido(ruta);
      if (forma == 1) visor->AbrirBusqueda(ruta, QString());
      if (forma == 2) visor->AbrirTema(ruta, 1);
      ASSERT_NE(visor->Ventana(), nullptr);
      EXPECT_TRUE(visor->Ventana()->isVisible());
      EXPECT_TRUE(Texto().contains(QString::fromUtf8(c.dice))) << Texto().toStdString();
      EXPECT_TRUE(Texto().contains(QLatin1String(c.archivo)));
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
  }
  // The same viewer goes on working once a good file is asked for.
  visor->AbrirTema(kAyuda, 120);
  EXPECT_TRUE(Muestra(QStringLiteral("escribir.html")));
}

// 999 is in no row of kTemas, and the notice must repeat the number asked for.
TEST_F(Visor, NumeroSinTemaLoAvisaLaVentana) {
  visor->AbrirTema(kAyuda, 999);
  EXPECT_TRUE(Texto().contains(QStringLiteral("número de contexto 999"))) << Texto().toStdString();
}

// The help file itself: every link of every page leads to a page of the file.
TEST(ArchivoDeAyuda, LosEnlacesLlevanAPaginasDelArchivo) {
  QTemporaryDir carpeta;
  QHelpEngineCore motor(carpeta.filePath(QStringLiteral("c.qhc")));
  motor.setReadOnly(false);
  motor.setUsesFilterEngine(true);
  ASSERT_TRUE(motor.setupData());
  ASSERT_TRUE(motor.registerDocumentation(kAyuda)) << motor.error().toStdString();
  const QString ns = QHelpEngineCore::namespaceName(kAyuda);
  const QList<QUrl> paginas = motor.files(ns, QString(), QStringLiteral("html"));
  EXPECT_EQ(paginas.size(), static_cast<int>(std::size(Contexto::kTemas)));
  const QRegularExpression enlace(QStringLiteral("href=\"([^\"#]+)\""));
  for (const QUrl& pagina : paginas) {
    const QString html = QString::fromUtf8(motor.fileData(pagina));
    for (auto m = enlace.globalMatch(html); m.hasNext();) {
      const QUrl destino = pagina.resolved(QUrl(m.next().captured(1)));
      EXPECT_FALSE(motor.fileData(destino).isEmpty())
          << pagina.toString().toStdString() << " -> " << destino.toString().toStdString();
    }
  }
  // Each number is one identifier only.
  for (const Contexto::Tema& t : Contexto::kTemas)
    EXPECT_EQ(motor.documentsForIdentifier(QStringLiteral("contexto-%1").arg(t.numero)).size(), 1) << t.numero;
}
}  // namespace

namespace {
// The engine reads its contents and index in threads of its own, and a thread reads the
// engine as it starts. The engine dropped while they run, before the first has read it: on one
// processor that thread runs only once the window's thread waits, and memory freed is
// overwritten (glibc's or AddressSanitizer's allocator), so that a read of the freed engine
// crashes at once. The viewer lets the engine go only after its threads.
void EnUnProcesadorConLoLiberadoBorrado() {
  if (EnHijo()) return;
  cpu_set_t permitidos;
  CPU_ZERO(&permitidos);
  ASSERT_EQ(::sched_getaffinity(0, sizeof permitidos, &permitidos), 0);
  int cpu = 0;
  while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &permitidos)) ++cpu;
  QTemporaryDir carpeta;
  const QString registro = carpeta.filePath(QStringLiteral("hijo.txt"));
  const QByteArray asan = qgetenv("ASAN_OPTIONS");
  const pid_t pid = LanzarHijoCon(
      {"taskset", "-c", QByteArray::number(cpu)}, registro,
      {"ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "max_free_fill_size=1048576:free_fill_byte=190",
       "MALLOC_PERTURB_=190"});
  ASSERT_GT(pid, 0);
  const int estado = EsperarHijoHasta(pid, 120);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << Contenido(registro).right(3000).toStdString();
}

TEST_F(Visor, SoltarElArchivoMientrasSeIndexaEsperaASusHilos) {
  if (!EnHijo()) return EnUnProcesadorConLoLiberadoBorrado();
  const QString falta = QStringLiteral(ZORVAL_CARPETA "/NO-ESTA.HLP");
  for (int vez = 0; vez < 40; ++vez) {
    visor->AbrirContenido(kAyuda);
    visor->AbrirTema(falta, 110);
    ASSERT_TRUE(Texto().contains(QStringLiteral("No se encuentra"))) << vez;
  }
}

TEST_F(Visor, CerrarElVisorMientrasSeIndexaEsperaASusHilos) {
  if (!EnHijo()) return EnUnProcesadorConLoLiberadoBorrado();
  for (int vez = 0; vez < 40; ++vez) {
    visor->AbrirContenido(kAyuda);
    ASSERT_TRUE(visor->Ventana()) << vez;
    visor.reset(new VisorAyudaQt);
  }
}

// Copies of the viewer share the user's cache, and the system gives a process number again
// once its process has ended: a copy's folder is its own while it lives. A second copy neither
// takes nor cleans away the first's folder, and cleans away one that no copy holds.
TEST_F(Visor, DosCopiasEnLaMismaCacheTienenCadaUnaSuCarpeta) {
  QTemporaryDir cache;
  VariableDeEntorno variable("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ayuda");
  const auto carpetas = [&] { return QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
  visor->AbrirBusqueda(kAyuda, QString());
  const QStringList primera = carpetas();
  ASSERT_EQ(primera.size(), 1);
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/coleccion-muert0")));  // left by a copy that ended

  auto segunda = std::make_unique<VisorAyudaQt>();
  segunda->AbrirTema(kAyuda, 110);
  ASSERT_TRUE(Esperar([&] {
    return segunda->Ventana()->findChild<QTextBrowser*>(QStringLiteral("Tema"))->source().fileName() ==
           QStringLiteral("responder.html");
  }));
  const QStringList ambas = carpetas();
  EXPECT_EQ(ambas.size(), 2);
  EXPECT_TRUE(ambas.contains(primera.first()));
  EXPECT_FALSE(ambas.contains(QStringLiteral("coleccion-muert0")));
  // The first still reads its index, and each copy's folder goes with it.
  EXPECT_TRUE(Esperar([&] { return Parte<QListView>("Indice")->model()->rowCount() > 50; }));
  segunda.reset();
  EXPECT_EQ(carpetas(), primera);
  visor.reset();
  EXPECT_TRUE(carpetas().isEmpty());
}

// The viewer keeps an index of the file it shows; where that index cannot be written says
// nothing about the help file.
TEST_F(Visor, SinCacheUtilizableElArchivoNoSeDaPorDanado) {
  QTemporaryDir carpeta;
  QFile archivo(carpeta.filePath(QStringLiteral("archivo")));
  ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
  archivo.close();
  // Below a regular file no folder can be made, not even by root.
  const QByteArray imposible = QFile::encodeName(carpeta.filePath(QStringLiteral("archivo/dentro")));
  {
    // Only the cache folder is blocked here, so the viewer must find another place for its index
    // and still open the topic.
    VariableDeEntorno cache("XDG_CACHE_HOME", imposible);
    visor->AbrirTema(kAyuda, 110);
    EXPECT_TRUE(Muestra(QStringLiteral("responder.html"))) << Texto().toStdString();
    visor->AbrirBusqueda(kAyuda, QString());
    EXPECT_TRUE(Esperar([&] { return Parte<QListView>("Indice")->model()->rowCount() > 50; }));
  }
  // The first viewer has already opened the file; a new one has to prepare its index from nothing
  // under the stricter conditions below.
  visor.reset(new VisorAyudaQt);
  {
    VariableDeEntorno cache("XDG_CACHE_HOME", imposible);
    // No private folder, and a temporary folder that exists but takes no new folder, not
    // even from root.
    VariableDeEntorno runtime("XDG_RUNTIME_DIR", "");
    VariableDeEntorno temporal("TMPDIR", "/proc");
    visor->AbrirTema(kAyuda, 110);
    // The notice must blame the preparation and not the file, which is the same good one as
    // before.
    EXPECT_TRUE(Texto().contains(QStringLiteral("No se puede preparar la ayuda"))) << Texto().toStdString();
    EXPECT_FALSE(Texto().contains(QStringLiteral("dañado")));
  }
  // Once a folder can be written again, the same viewer opens the topic.
  visor->AbrirTema(kAyuda, 110);
  // Depends on the block above having ended and its variables being restored. The earlier failure
  // must not be remembered.
  EXPECT_TRUE(Muestra(QStringLiteral("responder.html")));
}
}  // namespace
