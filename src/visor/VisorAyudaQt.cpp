// SPDX-License-Identifier: GPL-3.0-or-later
#include "visor/VisorAyudaQt.h"

#include "platform/CarpetaPrivada.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <cerrno>
#include <functional>

#include "formato/Carpeta.h"
#include "platform/Recursos.h"

namespace {
const QString kTitulo = QStringLiteral("Ayuda de ZORVAL");

// Shows topics straight out of the help file: qthelp:// addresses are read through the engine.
class Navegador : public QTextBrowser {
 public:
  explicit Navegador(QWidget* padre) : QTextBrowser(padre) {}
  QHelpEngineCore* motor = nullptr;

  QVariant loadResource(int tipo, const QUrl& pedida) override {
    // Style sheets and pictures come with names relative to the page that uses them.
    const QUrl url = pedida.isRelative() ? source().resolved(pedida) : pedida;
    if (url.scheme() != QLatin1String("qthelp")) return {};  // the help has no outside links
    if (!motor) return {};
    const QByteArray datos = motor->fileData(url);
    if (tipo == QTextDocument::HtmlResource || tipo == QTextDocument::StyleSheetResource)
      return QString::fromUtf8(datos);
    return datos;
  }
};

QString Escapar(const QString& s) { return s.toHtmlEscaped(); }

bool Utilizable(const QString& carpeta);

// Collection files are per viewer, so two copies (or parallel test runs) never share one.
// The user's cache comes first; a temporary folder of this user's when it cannot be used
// (no HOME, a read-only or full cache).
QStringList CarpetasColecciones() {
  QStringList bases;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!cache.isEmpty() && QDir::isAbsolutePath(cache)) bases << cache + QStringLiteral("/ayuda");
  // Never a name another user could make first in a folder everyone writes: this user's
  // private folder, else a new one with a name of chance.
  const QString privada = CarpetaPrivada();
  if (!privada.isEmpty()) bases << privada + QStringLiteral("/ayuda");
  for (const QString& b : bases)
    if (Utilizable(b)) return bases;
  QByteArray plantilla = QFile::encodeName(QDir::tempPath()) + "/zorval-ayuda-XXXXXX";
  if (::mkdtemp(plantilla.data())) bases << QFile::decodeName(plantilla);
  return bases;
}

// A folder where this process can write its collection: made if missing, and written once.
bool Utilizable(const QString& carpeta) {
  if (!QDir().mkpath(carpeta)) return false;
  QFileInfo fi(carpeta);
  if (!fi.isDir() || fi.ownerId() != ::getuid()) return false;
  QTemporaryFile prueba(carpeta + QStringLiteral("/prueba-XXXXXX"));
  return prueba.open() && prueba.write("x", 1) == 1 && prueba.flush();
}

int AbrirCarpeta(const QString& ruta) {
  return ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Folders left by viewers that ended without cleaning up (the program ends with _Exit). A
// viewer's folder is its own while it holds its flock: a process number says nothing once the
// system has given it to another process, which would then take or lose a folder not its own.
// Folders named by the process (proceso-N) come from earlier versions.
void BorrarColeccionesHuerfanas(const QString& carpeta) {
  const QStringList nombres =
      QDir(carpeta).entryList({QStringLiteral("coleccion-*"), QStringLiteral("proceso-*")}, QDir::Dirs);
  for (const QString& n : nombres) {
    const QString ruta = carpeta + QLatin1Char('/') + n;
    if (n.startsWith(QLatin1String("proceso-"))) {
      bool ok = false;
      const qint64 pid = n.mid(8).toLongLong(&ok);
      if (ok && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
        QDir(ruta).removeRecursively();
      continue;
    }
    const int fd = AbrirCarpeta(ruta);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) QDir(ruta).removeRecursively();
    ::close(fd);
  }
}

// A new folder of this viewer's for its collection, held by a flock while it lives. Another
// viewer's cleaning may take a folder just made, before its flock: then another is made.
struct Coleccion {
  QString ruta;
  int cerrojo = -1;

  bool Crear(const QString& base) {
    for (int intento = 0; intento < 10; ++intento) {
      QByteArray plantilla = QFile::encodeName(base) + "/coleccion-XXXXXX";
      if (!::mkdtemp(plantilla.data())) return false;
      const QString nueva = QFile::decodeName(plantilla);
      const int fd = AbrirCarpeta(nueva);
      struct stat suya {
      }, nombre{};
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &suya) == 0 && suya.st_nlink > 0 &&
          ::lstat(plantilla.constData(), &nombre) == 0 && nombre.st_dev == suya.st_dev &&
          nombre.st_ino == suya.st_ino) {
        ruta = nueva;
        cerrojo = fd;
        return true;
      }
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  // Removes the folder, then lets it go.
  void Soltar() {
    if (!ruta.isEmpty()) QDir(ruta).removeRecursively();
    ruta.clear();
    if (cerrojo >= 0) ::close(cerrojo);
    cerrojo = -1;
  }
  ~Coleccion() { Soltar(); }
};
}  // namespace

struct VisorAyudaQt::Estado {
  Coleccion coleccion;
  // The engine over the file in hand, and what identified that file when it was registered.
  std::unique_ptr<QHelpEngine> motor;
  QString clave;
  QString archivo;
  // Declared after the engine: the window's views go before the models they show.
  std::unique_ptr<QMainWindow> ventana;
  QTabWidget* pestanas = nullptr;
  QTreeView* contenido = nullptr;
  QLineEdit* buscar = nullptr;
  QListView* indice = nullptr;
  Navegador* tema = nullptr;
  bool contenidoPendiente = false;

  ~Estado() {
    ventana.reset();
    SoltarMotor();
    coleccion.Soltar();
  }

  void SoltarMotor();
  enum class Preparado { Listo, SinCarpeta, Danado };
  Preparado PrepararMotor(const QString& ruta, QString& error);

  void CrearVentana();
  bool Cargar(const QString& pedido);
  void Descargar();
  void Mostrar();
  void Aviso(const QString& texto);
  void IrA(const QUrl& url);
  void AbrirRaizContenido();
  void MarcarEnContenido(const QUrl& url);
  void Filtrar(const QString& texto);
  void AbrirPalabra(const QModelIndex& i);
};

void VisorAyudaQt::Estado::CrearVentana() {
  ventana = std::make_unique<QMainWindow>();
  ventana->setObjectName(QStringLiteral("VisorAyuda"));
  ventana->setWindowTitle(kTitulo);
  ventana->setWindowIcon(Recursos::IconoPrograma());
  // The viewer never keeps the program alive, nor ends it.
  ventana->setAttribute(Qt::WA_QuitOnClose, false);

  tema = new Navegador(nullptr);
  tema->setObjectName(QStringLiteral("Tema"));
  tema->setOpenLinks(true);

  auto* barra = ventana->addToolBar(QStringLiteral("Navegar"));
  barra->setObjectName(QStringLiteral("Barra"));
  barra->setMovable(false);
  barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* atras = barra->addAction(QStringLiteral("< Atrás"), tema, &QTextBrowser::backward);
  QAction* adelante = barra->addAction(QStringLiteral("Adelante >"), tema, &QTextBrowser::forward);
  barra->addAction(QStringLiteral("Contenido"), ventana.get(), [this] { AbrirRaizContenido(); });
  atras->setObjectName(QStringLiteral("Atras"));
  adelante->setObjectName(QStringLiteral("Adelante"));
  atras->setEnabled(false);
  adelante->setEnabled(false);
  QObject::connect(tema, &QTextBrowser::backwardAvailable, atras, &QAction::setEnabled);
  QObject::connect(tema, &QTextBrowser::forwardAvailable, adelante, &QAction::setEnabled);
  QObject::connect(tema, &QTextBrowser::sourceChanged, ventana.get(), [this](const QUrl& url) {
    const QString t = tema->documentTitle();
    ventana->setWindowTitle(t.isEmpty() || t == kTitulo ? kTitulo : t + QStringLiteral(" - ") + kTitulo);
    MarcarEnContenido(url);
  });

  pestanas = new QTabWidget;
  pestanas->setObjectName(QStringLiteral("Pestanas"));
  contenido = new QTreeView;
  contenido->setObjectName(QStringLiteral("Contenido"));
  contenido->setHeaderHidden(true);
  contenido->setUniformRowHeights(true);
  contenido->setEditTriggers(QAbstractItemView::NoEditTriggers);
  contenido->setAccessibleName(QStringLiteral("Contenido"));
  contenido->setAccessibleDescription(
      QStringLiteral("Los temas de la ayuda. Intro abre el tema elegido; Tab pasa a su texto."));
  pestanas->addTab(contenido, QStringLiteral("Contenido"));

  auto* paginaIndice = new QWidget;
  auto* capa = new QVBoxLayout(paginaIndice);
  auto* rotulo = new QLabel(QStringLiteral("Escriba la &palabra que busca:"));
  buscar = new QLineEdit;
  buscar->setObjectName(QStringLiteral("Buscar"));
  buscar->setClearButtonEnabled(true);
  rotulo->setBuddy(buscar);
  indice = new QListView;
  indice->setObjectName(QStringLiteral("Indice"));
  indice->setEditTriggers(QAbstractItemView::NoEditTriggers);
  indice->setAccessibleName(QStringLiteral("Palabras clave"));
  indice->setAccessibleDescription(QStringLiteral("Doble clic o Intro abre la página."));
  buscar->setAccessibleDescription(QStringLiteral("La lista de debajo muestra las palabras que empiezan así."));
  auto* abrir = new QLabel(QStringLiteral("Doble clic o Intro abre la página."));
  capa->addWidget(rotulo);
  capa->addWidget(buscar);
  capa->addWidget(indice, 1);
  capa->addWidget(abrir);
  pestanas->addTab(paginaIndice, QStringLiteral("Índice"));

  QObject::connect(contenido, &QAbstractItemView::activated, tema, [this](const QModelIndex& i) {
    if (!motor) return;
    if (QHelpContentItem* item = motor->contentModel()->contentItemAt(i)) IrA(item->url());
  });
  QObject::connect(contenido, &QAbstractItemView::clicked, tema, [this](const QModelIndex& i) {
    if (!motor) return;
    if (QHelpContentItem* item = motor->contentModel()->contentItemAt(i)) IrA(item->url());
  });
  QObject::connect(buscar, &QLineEdit::textChanged, indice, [this](const QString& t) { Filtrar(t); });
  QObject::connect(buscar, &QLineEdit::returnPressed, indice, [this] { AbrirPalabra(indice->currentIndex()); });
  QObject::connect(indice, &QAbstractItemView::activated, tema, [this](const QModelIndex& i) { AbrirPalabra(i); });

  auto* divisor = new QSplitter;
  divisor->setObjectName(QStringLiteral("Divisor"));
  divisor->addWidget(pestanas);
  divisor->addWidget(tema);
  divisor->setStretchFactor(0, 0);
  divisor->setStretchFactor(1, 1);
  ventana->setCentralWidget(divisor);

  const QScreen* pantalla = QGuiApplication::primaryScreen();
  const QRect zona = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize tamano(qMin(960, zona.width() * 3 / 4), qMin(680, zona.height() * 3 / 4));
  ventana->resize(tamano);
  divisor->setSizes({tamano.width() * 3 / 10, tamano.width() * 7 / 10});
  // To the right of the screen, where it covers the least of the main window's controls.
  ventana->move(zona.right() - tamano.width() - 20, zona.top() + 40);
}

// An engine with the file registered, over a collection of this viewer's in the first folder
// that takes one: Listo, or SinCarpeta when no folder can be written, or Danado when the file
// would register in none (error() says why).
VisorAyudaQt::Estado::Preparado VisorAyudaQt::Estado::PrepararMotor(const QString& ruta, QString& error) {
  Preparado resultado = Preparado::SinCarpeta;
  for (const QString& base : CarpetasColecciones()) {
    if (!Utilizable(base)) continue;
    BorrarColeccionesHuerfanas(base);
    if (!coleccion.Crear(base)) continue;
    if (!Utilizable(coleccion.ruta)) {
      coleccion.Soltar();
      continue;
    }
    motor = std::make_unique<QHelpEngine>(coleccion.ruta + QStringLiteral("/zorval.qhc"));
    motor->setReadOnly(false);
    motor->setUsesFilterEngine(true);
    if (motor->setupData()) {
      if (motor->registerDocumentation(ruta)) return Preparado::Listo;
      // A full or failing folder looks the same from here: another folder tells.
      error = motor->error();
      resultado = Preparado::Danado;
    }
    SoltarMotor();
    coleccion.Soltar();
  }
  return resultado;
}

// The engine reads its contents and index in threads of its own, and its destructor frees
// what those threads read before it stops them: it goes only once they have ended.
void VisorAyudaQt::Estado::SoltarMotor() {
  if (!motor) return;
  const QDeadlineTimer plazo(10000);  // they read a small local file; never an endless wait
  while ((motor->contentModel()->isCreatingContents() || motor->indexModel()->isCreatingIndex()) && !plazo.hasExpired())
    QThread::msleep(1);
  motor.reset();
}

void VisorAyudaQt::Estado::Descargar() {
  if (contenido) contenido->setModel(nullptr);
  if (indice) indice->setModel(nullptr);
  if (tema) tema->motor = nullptr;
  SoltarMotor();
  clave.clear();
  archivo.clear();
  coleccion.Soltar();
}

// Makes the engine ready for the file asked for (letter case ignored); false after telling why not.
bool VisorAyudaQt::Estado::Cargar(const QString& pedido) {
  if (!ventana) CrearVentana();
  const QFileInfo fiPedido(pedido);
  const QString ruta = Carpeta::Resolver(fiPedido.absolutePath(), fiPedido.fileName());
  const QFileInfo fi(ruta);
  if (!fi.isFile()) {
    Descargar();
    Aviso(QStringLiteral("No se encuentra el archivo de ayuda <b>%1</b>.</p><p>Compruebe que está en la "
                         "carpeta del programa.")
              .arg(Escapar(QDir::toNativeSeparators(pedido))));
    return false;
  }
  const QString nueva = fi.canonicalFilePath() + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|') +
                        QString::number(fi.lastModified().toMSecsSinceEpoch());
  if (motor && nueva == clave) return true;
  Descargar();

  const auto danado = [&](const QString& detalle) {
    Descargar();
    Aviso(QStringLiteral("El archivo de ayuda <b>%1</b> está dañado o no es un archivo de ayuda, y no se puede "
                         "leer.%2")
              .arg(Escapar(QDir::toNativeSeparators(ruta)),
                   detalle.isEmpty() ? QString() : QStringLiteral("</p><p><small>%1</small>").arg(Escapar(detalle))));
    return false;
  };
  if (QHelpEngineCore::namespaceName(ruta).isEmpty()) return danado({});
  // A collection that cannot be written is no fault of the file.
  QString error;
  const Preparado preparado = PrepararMotor(ruta, error);
  if (preparado == Preparado::SinCarpeta) {
    Aviso(QStringLiteral("No se puede preparar la ayuda: no hay ninguna carpeta donde el visor pueda escribir "
                         "su índice.</p><p>Probadas: <b>%1</b>.")
              .arg(Escapar(CarpetasColecciones().join(QStringLiteral(", ")))));
    return false;
  }
  if (preparado == Preparado::Danado) return danado(error);
  // A file whose topics cannot be read is no help either.
  const QList<QHelpLink> raiz = motor->documentsForIdentifier(QStringLiteral("contexto-1"));
  if (raiz.isEmpty() || motor->fileData(raiz.first().url).isEmpty()) return danado({});

  tema->motor = motor.get();
  QHelpContentModel* modeloContenido = motor->contentModel();
  QHelpIndexModel* modeloIndice = motor->indexModel();
  contenido->setModel(modeloContenido);
  indice->setModel(modeloIndice);
  QObject::connect(modeloContenido, &QHelpContentModel::contentsCreated, contenido, [this] {
    contenido->expandAll();
    if (contenidoPendiente) AbrirRaizContenido();
    else MarcarEnContenido(tema->source());
  });
  QObject::connect(modeloIndice, &QHelpIndexModel::indexCreated, indice, [this] { Filtrar(buscar->text()); });
  modeloContenido->createContents(QString());
  modeloIndice->createIndex(QString());
  clave = nueva;
  archivo = ruta;
  return true;
}

void VisorAyudaQt::Estado::Mostrar() {
  if (ventana->isMinimized()) ventana->showNormal();
  else ventana->show();
  ventana->raise();
  ventana->activateWindow();
}

void VisorAyudaQt::Estado::Aviso(const QString& texto) {
  tema->clearHistory();
  tema->setHtml(QStringLiteral("<html><head><title>%1</title></head><body style=\"margin:12px\">"
                               "<h2 style=\"color:#804000\">%1</h2><p>%2</p></body></html>")
                    .arg(kTitulo, texto));
  ventana->setWindowTitle(kTitulo);
  Mostrar();
}

void VisorAyudaQt::Estado::IrA(const QUrl& url) {
  if (!motor) return;
  if (motor->fileData(url).isEmpty()) {
    Aviso(QStringLiteral("No se puede leer la página <b>%1</b> del archivo de ayuda <b>%2</b>.")
              .arg(Escapar(url.fileName()), Escapar(QDir::toNativeSeparators(archivo))));
    return;
  }
  tema->setSource(url, QTextDocument::HtmlResource);
}

// The contents: the top of the tree, shown as soon as the tree has been read.
void VisorAyudaQt::Estado::AbrirRaizContenido() {
  if (!motor) return;
  QHelpContentModel* modelo = motor->contentModel();
  if (modelo->isCreatingContents() || modelo->rowCount() == 0) {
    contenidoPendiente = true;
    return;
  }
  contenidoPendiente = false;
  const QModelIndex raiz = modelo->index(0, 0);
  contenido->setCurrentIndex(raiz);
  if (QHelpContentItem* item = modelo->contentItemAt(raiz)) IrA(item->url());
}

// The tree follows the page on show, however it was reached.
void VisorAyudaQt::Estado::MarcarEnContenido(const QUrl& url) {
  if (!motor || url.isEmpty()) return;
  QHelpContentModel* modelo = motor->contentModel();
  const QString buscada = url.adjusted(QUrl::RemoveFragment).toString();
  // Depth first, in the order the tree shows.
  QList<QModelIndex> pendientes{QModelIndex()};
  while (!pendientes.isEmpty()) {
    const QModelIndex padre = pendientes.takeLast();
    for (int i = modelo->rowCount(padre) - 1; i >= 0; --i) pendientes.append(modelo->index(i, 0, padre));
    const QHelpContentItem* item = padre.isValid() ? modelo->contentItemAt(padre) : nullptr;
    if (item && item->url().adjusted(QUrl::RemoveFragment).toString() == buscada) {
      contenido->setCurrentIndex(padre);
      return;
    }
  }
}

void VisorAyudaQt::Estado::Filtrar(const QString& texto) {
  if (!motor) return;
  const QModelIndex mejor = motor->indexModel()->filter(texto);
  if (mejor.isValid()) indice->setCurrentIndex(mejor);
}

void VisorAyudaQt::Estado::AbrirPalabra(const QModelIndex& i) {
  if (!motor || !i.isValid()) return;
  const QList<QHelpLink> enlaces = motor->documentsForKeyword(i.data().toString());
  if (!enlaces.isEmpty()) IrA(enlaces.first().url);
}

VisorAyudaQt::VisorAyudaQt() : e_(std::make_unique<Estado>()) {}
VisorAyudaQt::~VisorAyudaQt() = default;

QWidget* VisorAyudaQt::Ventana() const { return e_->ventana.get(); }

void VisorAyudaQt::AbrirContenido(const QString& archivo) {
  if (!e_->Cargar(archivo)) return;
  e_->pestanas->setCurrentIndex(0);
  e_->Mostrar();
  e_->AbrirRaizContenido();
}

void VisorAyudaQt::AbrirBusqueda(const QString& archivo, const QString& palabra) {
  if (!e_->Cargar(archivo)) return;
  e_->pestanas->setCurrentIndex(1);
  e_->Mostrar();
  e_->buscar->setText(palabra);
  e_->Filtrar(palabra);
  e_->buscar->setFocus();
  e_->buscar->selectAll();
}

void VisorAyudaQt::AbrirTema(const QString& archivo, int contexto) {
  if (!e_->Cargar(archivo)) return;
  e_->Mostrar();
  const QList<QHelpLink> enlaces = e_->motor->documentsForIdentifier(QStringLiteral("contexto-%1").arg(contexto));
  if (enlaces.isEmpty()) {
    e_->Aviso(QStringLiteral("El archivo de ayuda <b>%1</b> no tiene ningún tema para el número de contexto %2.")
                  .arg(Escapar(QDir::toNativeSeparators(e_->archivo)))
                  .arg(contexto));
    return;
  }
  e_->IrA(enlaces.first().url);
}
