// SPDX-License-Identifier: GPL-3.0-or-later
// The single-copy lock against what a crash, a power cut or another computer leaves, and
// against real copies started together.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSysInfo>

#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "comun/OtroUsuario.h"
#include "help/Entorno.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "catalogue/Catalogo.h"

namespace {
bool Existe(const QString& ruta) { return QFileInfo::exists(ruta); }

// Waits up to segundos for cond.
template <class F>
bool Esperar(F cond, int segundos) {
  for (int i = 0; i < segundos * 50; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}

// A lock file no live copy of this computer holds never keeps the program shut, and the copy
// that starts holds the lock for real: a second one is refused.
TEST(Cerrojo, UnCerrojoQueNadieSostieneNoCierraElPaso) {
  QTemporaryDir fuera;
  const struct {
    const char* caso;
    std::function<void(const QString& cerrojo)> dejar;
  } casos[] = {
      {"vacío, de un corte de luz", [](const QString& c) { Escribir(c, ""); }},
      {"con basura", [](const QString& c) { Escribir(c, QByteArray("\xff\x00zz\n\n\x01", 7)); }},
      {"de otro equipo, con un número de proceso vivo aquí",
       [](const QString& c) { Escribir(c, "1\nzorval\notro-equipo-que-no-es-este\n"); }},
      {"una carpeta con ese nombre", [](const QString& c) { ASSERT_TRUE(QDir().mkdir(c)); }},
      {"un enlace a otro sitio",
       [&](const QString& c) {
         const QByteArray destino = QFile::encodeName(fuera.filePath("cerrojo"));
         ASSERT_EQ(::symlink(destino.constData(), QFile::encodeName(c).constData()), 0);
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QTemporaryDir carpeta;
    c.dejar(carpeta.filePath(".zorval.lock"));
    Programa primera(carpeta.path(), true);
    EXPECT_TRUE(primera.cargado);
    // Whatever was there before, the lock file says who holds it and nothing more.
    const QFileInfo cerrojo(carpeta.filePath(".zorval.lock"));
    if (cerrojo.isFile() && !cerrojo.isSymLink()) {
      EXPECT_EQ(Contenido(cerrojo.filePath()), QStringLiteral("%1\nzorval\n%2\n")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QSysInfo::machineHostName())
                                                   .toUtf8());
    }
    Programa segunda(carpeta.path(), true);
    EXPECT_FALSE(segunda.cargado);
    ASSERT_FALSE(segunda.dialogos->mensajes.empty());
    EXPECT_EQ(segunda.dialogos->mensajes.back().texto, Texto(35));
  }
  EXPECT_FALSE(Existe(fuera.filePath("cerrojo"))) << "the lock was made through the link";
}

// The children of the next test: each starts a copy when told, says whether it started, and
// stays alive until told to end.
void Hijo() {
  const QString d = qEnvironmentVariable("ZORVAL_CERROJO_DIR");
  const QString yo = qEnvironmentVariable("ZORVAL_CERROJO_N");
  ASSERT_TRUE(Esperar([&] { return Existe(d + "/adelante"); }, 30));
  Programa p(d + "/programa", true);
  Escribir(d + "/hijo" + yo + ".tmp", p.cargado ? "1" : "0");
  ::rename(QFile::encodeName(d + "/hijo" + yo + ".tmp").constData(), QFile::encodeName(d + "/hijo" + yo).constData());
  Esperar([&] { return Existe(d + "/fin"); }, 60);
}

// Real processes: six copies started at the same instant give exactly one program; while it
// lives no other starts; once it is killed the next one does.
TEST(Cerrojo, SeisCopiasALaVezDanUnaYLaMuertaNoCierraElPaso) {
  if (EnHijo()) return Hijo();
  QTemporaryDir d;
  ASSERT_TRUE(QDir().mkpath(d.filePath("programa")));
  constexpr int kCopias = 6;
  std::vector<pid_t> hijos;
  for (int i = 0; i < kCopias; ++i) {
    const pid_t pid = LanzarHijo(d.filePath("salida.txt"), {"ZORVAL_CERROJO_DIR=" + QFile::encodeName(d.path()),
                                                            "ZORVAL_CERROJO_N=" + QByteArray::number(i)});
    ASSERT_GT(pid, 0);
    hijos.push_back(pid);
  }
  Escribir(d.filePath("adelante"), "");
  const bool todos = Esperar(
      [&] {
        for (int i = 0; i < kCopias; ++i)
          if (!Existe(d.filePath(QStringLiteral("hijo%1").arg(i)))) return false;
        return true;
      },
      60);
  int arrancadas = 0;
  pid_t viva = -1;
  for (int i = 0; i < kCopias; ++i)
    if (Contenido(d.filePath(QStringLiteral("hijo%1").arg(i))) == "1") {
      ++arrancadas;
      viva = hijos[i];
    }
  EXPECT_TRUE(todos) << Contenido(d.filePath("salida.txt")).toStdString();
  EXPECT_EQ(arrancadas, 1);

  // The one that started is alive and holds the lock: this process is refused too.
  {
    Programa otra(d.filePath("programa"), true);
    EXPECT_FALSE(otra.cargado);
  }
  // It dies without cleaning up; its lock goes with it.
  if (viva > 0) ::kill(viva, SIGKILL);
  Escribir(d.filePath("fin"), "");
  for (const pid_t pid : hijos) EXPECT_GE(EsperarHijoHasta(pid, 30), 0);
  Programa despues(d.filePath("programa"), true);
  EXPECT_TRUE(despues.cargado);
}
}  // namespace

namespace {
// Whether a regular file at the name is held locked, as other tools see "the program runs".
bool Cerrado(const QString& ruta) {
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ocupado = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return ocupado;
}

ino_t Inodo(const QString& ruta) {
  struct stat st {};
  return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_ino : 0;
}

// The children of the next tests. "titular" starts a copy, says so, and runs until told to
// end; "segunda" starts a copy and says whether it started.
void Papel(const QString& papel) {
  const QString d = qEnvironmentVariable("ZORVAL_CERROJO_DIR");
  auto p = std::make_unique<Programa>(d + "/programa", true);
  Escribir(d + "/" + papel + ".tmp", p->cargado ? "1" : "0");
  ::rename(QFile::encodeName(d + "/" + papel + ".tmp").constData(), QFile::encodeName(d + "/" + papel).constData());
  if (papel == QLatin1String("titular"))
    Esperar(
        [&] {
          QCoreApplication::processEvents();
          return Existe(d + "/fin");
        },
        60);
}

pid_t Lanzar(const QString& d, const char* papel, std::vector<QByteArray> mas = {}) {
  mas.push_back("ZORVAL_CERROJO_DIR=" + QFile::encodeName(d));
  mas.push_back(QByteArray("ZORVAL_CERROJO_PAPEL=") + papel);
  return LanzarHijo(d + "/salida.txt", mas);
}

// A running copy keeps the lock at its name: removed, or replaced by a link, it is taken there
// again, so a copy started afterwards is refused; a lock file another copy put there and holds
// is left to it, and not removed when this copy ends.
TEST(Cerrojo, ElCerrojoQuitadoOSustituidoVuelveASuNombre) {
  if (EnHijo()) return Papel(qEnvironmentVariable("ZORVAL_CERROJO_PAPEL"));
  QTemporaryDir d;
  const QString programa = d.filePath("programa");
  const QString cerrojo = programa + "/.zorval.lock";
  ASSERT_TRUE(QDir().mkpath(programa));
  const pid_t titular = Lanzar(d.path(), "titular");
  ASSERT_GT(titular, 0);
  ASSERT_TRUE(Esperar([&] { return Existe(d.filePath("titular")); }, 60))
      << Contenido(d.filePath("salida.txt")).toStdString();
  ASSERT_EQ(Contenido(d.filePath("titular")), "1");

  const struct {
    const char* caso;
    std::function<void()> hacer;
  } casos[] = {
      {"borrado", [&] { ASSERT_TRUE(QFile::remove(cerrojo)); }},
      {"un enlace puesto encima",
       [&] {
         const QByteArray temporal = QFile::encodeName(programa + "/enlace");
         ASSERT_EQ(::symlink("/nada/de/nada", temporal.constData()), 0);
         ASSERT_EQ(::rename(temporal.constData(), QFile::encodeName(cerrojo).constData()), 0);
       }},
      // Letting go of a lock changes nothing in the folder.
      {"un archivo tenido por otro proceso, que lo suelta después",
       [&] {
         const QByteArray temporal = QFile::encodeName(programa + "/tenido");
         const int fd = ::open(temporal.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
         ASSERT_EQ(::rename(temporal.constData(), QFile::encodeName(cerrojo).constData()), 0);
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         ::close(fd);
       }},
  };
  // The second copies have a runtime folder of their own: only the lock at the name stops them.
  QTemporaryDir otroRuntime;
  ASSERT_EQ(::chmod(QFile::encodeName(otroRuntime.path()).constData(), 0700), 0);
  VariableDeEntorno runtime("XDG_RUNTIME_DIR", QFile::encodeName(otroRuntime.path()));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    c.hacer();
    EXPECT_TRUE(Esperar([&] { return Cerrado(cerrojo); }, 10)) << "the lock did not come back";
    Programa otra(programa, true);
    EXPECT_FALSE(otra.cargado);
    ASSERT_FALSE(otra.dialogos->mensajes.empty());
    EXPECT_EQ(otra.dialogos->mensajes.back().texto, Texto(35));
  }

  // Another copy's lock at the name: the running one leaves it there when it ends.
  const QString ajeno = programa + "/ajeno";
  const int fd = ::open(QFile::encodeName(ajeno).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const ino_t suyo = Inodo(ajeno);
  ASSERT_EQ(::rename(QFile::encodeName(ajeno).constData(), QFile::encodeName(cerrojo).constData()), 0);
  Escribir(d.filePath("fin"), "");
  EXPECT_GE(EsperarHijoHasta(titular, 30), 0);
  EXPECT_EQ(Inodo(cerrojo), suyo) << "the copy that ended removed another's lock";
  ::close(fd);
}

// Real copies, and what a user or another program puts at the lock's name: a FIFO there
// before the first copy starts (and removed afterwards), the lock replaced by a folder in one
// step while it runs. There is still one lock: the running copy holds it at its name, where
// other tools look, and a second copy started at once is refused.
TEST(Cerrojo, LoQueSePoneEnSuNombreNoDaDosCopias) {
  if (EnHijo()) return Papel(qEnvironmentVariable("ZORVAL_CERROJO_PAPEL"));
  const struct {
    const char* caso;
    std::function<void(const QByteArray&cerrojo)> antes, durante;
  } casos[] = {
      {"una FIFO al arrancar, quitada después",
       [](const QByteArray& c) { ASSERT_EQ(::mkfifo(c.constData(), 0644), 0); },
       [](const QByteArray& c) { ASSERT_EQ(::unlink(c.constData()), 0); }},
      {"una carpeta en su lugar de un golpe", [](const QByteArray&) {},
       [](const QByteArray& c) { ASSERT_TRUE(::unlink(c.constData()) == 0 && ::mkdir(c.constData(), 0755) == 0); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QTemporaryDir d;
    const QString programa = d.filePath("programa");
    const QString cerrojo = programa + "/.zorval.lock";
    ASSERT_TRUE(QDir().mkpath(programa));
    c.antes(QFile::encodeName(cerrojo));
    const pid_t titular = Lanzar(d.path(), "titular");
    ASSERT_TRUE(Esperar([&] { return Existe(d.filePath("titular")); }, 60))
        << Contenido(d.filePath("salida.txt")).toStdString();
    ASSERT_EQ(Contenido(d.filePath("titular")), "1");
    EXPECT_TRUE(Cerrado(cerrojo)) << "no lock at the name for other tools";
    c.durante(QFile::encodeName(cerrojo));
    const pid_t segunda = Lanzar(d.path(), "segunda");
    EXPECT_GE(EsperarHijoHasta(segunda, 60), 0);
    EXPECT_EQ(Contenido(d.filePath("segunda")), "0") << "two copies run";
    EXPECT_TRUE(Esperar([&] { return Cerrado(cerrojo); }, 10)) << "the lock did not come back to its name";
    Escribir(d.filePath("fin"), "");
    EXPECT_GE(EsperarHijoHasta(titular, 30), 0);
  }
}

// A copy held up between opening the lock file and locking it, while the copy that held it
// ends and a third one starts with a new lock file: the held-up copy's lock is on a file no
// name leads to, and it is refused.
TEST(Cerrojo, UnaCopiaDetenidaAntesDeCerrarNoSeQuedaConUnCerrojoMuerto) {
  if (EnHijo()) return Papel(qEnvironmentVariable("ZORVAL_CERROJO_PAPEL"));
  QTemporaryDir d;
  const QString programa = d.filePath("programa");
  ASSERT_TRUE(QDir().mkpath(programa));
  const pid_t titular = Lanzar(d.path(), "titular");
  ASSERT_TRUE(Esperar([&] { return Existe(d.filePath("titular")); }, 60));
  ASSERT_EQ(Contenido(d.filePath("titular")), "1");
  const pid_t segunda =
      Lanzar(d.path(), "segunda", {"LD_PRELOAD=" CARRERAS, "ZORVAL_PAUSA_CERROJO=" + QFile::encodeName(d.path())});
  ASSERT_TRUE(Esperar([&] { return Existe(d.filePath("en-pausa")); }, 60))
      << Contenido(d.filePath("salida.txt")).toStdString();
  Escribir(d.filePath("fin"), "");
  EXPECT_GE(EsperarHijoHasta(titular, 30), 0);
  {
    Programa tercera(programa, true);
    EXPECT_TRUE(tercera.cargado);
    Escribir(d.filePath("sigue"), "");
    EXPECT_GE(EsperarHijoHasta(segunda, 60), 0);
    EXPECT_EQ(Contenido(d.filePath("segunda")), "0") << "two copies run";
  }
}
}  // namespace

namespace {
// Another user of the machine holds, in the temporary folder everyone writes, every name
// where this user's lock could have gone when the program folder cannot hold it (and the
// session has no runtime folder): this user's program still starts, and still refuses a
// second copy of its own.
TEST(Cerrojo, OtroUsuarioNoCierraElPasoDesdeLaCarpetaTemporal) {
  if (::getuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/setpriv"))) GTEST_SKIP() << "needs root and setpriv";
  QTemporaryDir compartida, casa, programa;
  ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
  // The program folder cannot hold the lock: a folder stands at its name.
  ASSERT_TRUE(QDir().mkdir(programa.filePath(QStringLiteral(".zorval.lock"))));
  const QString clave = QString::fromLatin1(
      QCryptographicHash::hash(QDir(programa.path()).absolutePath().toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(16));
  const QString usuario = QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? "root" : qgetenv("USER"));
  const QString ajeno = compartida.filePath(QStringLiteral("zorval-%1.lock").arg(clave));
  const QString script = QStringLiteral("mkdir -m 777 '%1' '%2' && touch '%3' && exec flock -n -o '%3' sleep 30")
                             .arg(compartida.filePath("runtime-" + usuario), compartida.filePath("zorval-0"), ajeno);
  QProcess otro;
  otro.start(QStringLiteral("/usr/bin/setpriv"),
             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
              QStringLiteral("sh"), QStringLiteral("-c"), script});
  ASSERT_TRUE(Esperar(
      [&] {
        const int fd = ::open(QFile::encodeName(ajeno).constData(), O_RDONLY | O_CLOEXEC);
        const bool tomado = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return tomado;
      },
      10))
      << otro.readAllStandardError().toStdString();

  VariableDeEntorno temporal("TMPDIR", QFile::encodeName(compartida.path()));
  VariableDeEntorno sinRuntime("XDG_RUNTIME_DIR", "");
  VariableDeEntorno personal("HOME", QFile::encodeName(casa.path()));
  VariableDeEntorno suCache("XDG_CACHE_HOME", QFile::encodeName(casa.filePath(QStringLiteral(".cache"))));
  {
    Programa primera(programa.path(), true);
    EXPECT_TRUE(primera.cargado) << "another user's lock kept the program shut";
    Programa segunda(programa.path(), true);
    EXPECT_FALSE(segunda.cargado);
  }
  otro.kill();
  otro.waitForFinished(5000);
}
}  // namespace

namespace {
// What a lock file's name can hold that is no lock file: a hard link to the user's thesis or to
// an empty file of his, a file of his with other text. The program starts with a lock of its own at the name; the file keeps
// every byte (the second under a hidden name beside it).
TEST(Cerrojo, UnArchivoQueNoEsUnCerrojoSeApartaSinEscribirEnEl) {
  const struct {
    const char* caso;
    bool enlazado;
    QByteArray texto;
  } casos[] = {{"un enlace duro a la tesis", true, "Capitulo 1\nLa tesis entera, que es larga.\n"},
               {"un enlace duro a un archivo vacio", true, ""},
               {"un archivo con otro texto", false, "Capitulo 1\n"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QTemporaryDir d;
    const QString programa = d.filePath("programa");
    const QString cerrojo = programa + "/.zorval.lock";
    const QString tesis = d.filePath("tesis.txt");
    ASSERT_TRUE(QDir().mkpath(programa));
    const QByteArray& texto = c.texto;
    Escribir(c.enlazado ? tesis : cerrojo, texto);
    if (c.enlazado) ASSERT_EQ(::link(QFile::encodeName(tesis).constData(), QFile::encodeName(cerrojo).constData()), 0);
    const ino_t suyo = Inodo(c.enlazado ? tesis : cerrojo);
    {
      Programa primera(programa, true);
      EXPECT_TRUE(primera.cargado);
      EXPECT_TRUE(Cerrado(cerrojo));
      EXPECT_NE(Inodo(cerrojo), suyo);
      const QStringList apartados = QDir(programa).entryList({".zorval.lock.apartado-*"}, QDir::Files | QDir::Hidden);
      ASSERT_EQ(apartados.size(), 1) << apartados.join(' ').toStdString();
      EXPECT_EQ(Inodo(programa + "/" + apartados[0]), suyo);
      EXPECT_EQ(Contenido(programa + "/" + apartados[0]), texto);
    }
    if (c.enlazado) EXPECT_EQ(Contenido(tesis), texto);
  }
}

// Another user's lock file at the name. Held by a process of his, it is a running copy's: this
// user's copy is refused and leaves the file as it is. Once he lets go, it is replaced by a lock
// of this user's that others can read.
TEST(Cerrojo, ElCerrojoDeOtroUsuario) {
  if (!PuedeSerOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  QTemporaryDir d;
  const QString programa = d.filePath("programa");
  const QString cerrojo = programa + "/.zorval.lock";
  ASSERT_TRUE(QDir().mkpath(programa));
  ASSERT_EQ(::chmod(QFile::encodeName(d.path()).constData(), 0755), 0);  // he can reach his file
  Escribir(cerrojo, "");
  ASSERT_EQ(::chown(QFile::encodeName(cerrojo).constData(), OtroUid(), OtroUid()), 0);
  const ino_t suyo = Inodo(cerrojo);
  QProcess otro;
  otro.start(QStringLiteral("/usr/bin/setpriv"), ComoOtroUsuario()
                                                     << QStringLiteral("/usr/bin/python3") << QStringLiteral("-c")
                                                     << QStringLiteral("import fcntl, sys\n"
                                                                       "f = open(sys.argv[1])\n"
                                                                       "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                                                       "sys.stdin.read()\n")
                                                     << cerrojo);
  ASSERT_TRUE(otro.waitForStarted(5000));
  EXPECT_TRUE(Esperar([&] { return Cerrado(cerrojo); }, 10)) << otro.readAllStandardError().toStdString();
  {
    Programa segunda(programa, true);
    EXPECT_FALSE(segunda.cargado);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(cerrojo).constData(), &st), 0);
    EXPECT_EQ(st.st_ino, suyo);
    EXPECT_EQ(st.st_uid, OtroUid());
  }
  otro.closeWriteChannel();
  if (!otro.waitForFinished(5000)) otro.kill();
  otro.waitForFinished(5000);
  {
    Programa tercera(programa, true);
    EXPECT_TRUE(tercera.cargado);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(cerrojo).constData(), &st), 0);
    EXPECT_NE(st.st_ino, suyo);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}
}  // namespace
