// SPDX-License-Identifier: GPL-3.0-or-later
// The real viewer program beside the program: a viewer that is stopped, another user on the
// machine, and who may talk to a viewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "comun/Archivos.h"
#include "comun/Banco.h"
#include "comun/OtroUsuario.h"
#include "help/Entorno.h"
#include "platform/CanalAyuda.h"
#include "platform/VisorAyudaProceso.h"
#include "visor/VisorAyudaQt.h"

#include <QTextBrowser>

namespace {
constexpr uid_t kOtro = 65534;  // another user of this machine

bool Esperar(const std::function<bool()>& cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (cond()) return true;
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  return cond();
}

// Whether a socket listens at the channel's name (names of the abstract namespace show with @).
bool Escucha(const QString& ruta) {
  QFile tabla(QStringLiteral("/proc/net/unix"));
  if (ruta.isEmpty() || !tabla.open(QIODevice::ReadOnly)) return false;
  const QByteArray nombre = " @" + CanalAyuda::Direccion(ruta);
  for (const QByteArray& linea : tabla.readAll().split('\n'))
    if (linea.endsWith(nombre)) return true;
  return false;
}

// A program folder of its own with the real viewer and help file.
struct CarpetaConVisor {
  QTemporaryDir dir;
  QString programa = dir.filePath(QStringLiteral("ZORVAL"));
  CarpetaConVisor() {
    QDir().mkpath(programa);
    QFile::copy(ZORVAL_CARPETA "/zorval-visor", programa + "/zorval-visor");
    QFile::copy(ZORVAL_CARPETA "/ZORVAL.HLP", programa + "/ZORVAL.HLP");
  }
  // The viewer processes started from this folder.
  std::set<pid_t> Visores() const {
    std::set<pid_t> r;
    const QByteArray visor = QFile::encodeName(QFileInfo(programa + "/zorval-visor").canonicalFilePath());
    for (const QString& p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool ok = false;
      const pid_t pid = p.toInt(&ok);
      char exe[4096];
      const ssize_t n = ok ? ::readlink(QFile::encodeName("/proc/" + p + "/exe").constData(), exe, sizeof exe) : -1;
      if (n > 0 && QByteArray(exe, n) == visor) r.insert(pid);
    }
    return r;
  }
  ~CarpetaConVisor() {
    for (const pid_t p : Visores()) {
      ::kill(p, SIGCONT);
      ::kill(p, SIGKILL);
    }
  }
};

// A stopped viewer (kill -STOP) neither holds up the window that asks it for topics, one
// request or many more than its socket queues, nor gets a second viewer beside it; the
// requests wait in its socket or are asked again later.
TEST(VisorProceso, UnVisorDetenidoNoDetieneLaVentanaNiDaOtroVisor) {
  QTemporaryDir runtime;
  VariableDeEntorno e("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  CarpetaConVisor c;
  DialogosGuion dialogos;
  VisorAyudaProceso visor(c.programa, c.programa, dialogos);
  const QString ayuda = c.programa + QStringLiteral("/zorval.hlp");
  const QString ruta = CanalAyuda::Ruta(c.programa);
  ASSERT_TRUE(ruta.startsWith(runtime.path()));

  visor.AbrirTema(ayuda, 1);
  ASSERT_TRUE(Esperar([&] { return CanalAyuda::VisorVivo(ruta) && Escucha(ruta); }));
  const std::set<pid_t> uno = c.Visores();
  ASSERT_EQ(uno.size(), 1u);
  ASSERT_EQ(::kill(*uno.begin(), SIGSTOP), 0);
  // A client that waits would wait for good: the viewer runs again after a while, so that
  // such a wait shows as time instead of a hung test.
  std::atomic<bool> hecho{false};
  std::thread despertar([&] {
    for (int i = 0; i < 250 && !hecho; ++i) QThread::msleep(20);
    ::kill(*uno.begin(), SIGCONT);
  });
  const struct {
    const char* caso;
    int peticiones;
  } casos[] = {{"una", 1}, {"más de las que caben en su cola", 60}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < caso.peticiones; ++i) visor.AbrirTema(ayuda, 60);
    // A bound far above a hand-over, far below the wait of a blocking one.
    EXPECT_LT(t.elapsed(), 1000) << "the window waited for the stopped viewer";
  }
  hecho = true;
  despertar.join();
  ASSERT_EQ(::kill(*uno.begin(), SIGSTOP), 0);
  Esperar([] { return false; }, 3000);
  EXPECT_EQ(c.Visores(), uno) << "a second viewer started";
  EXPECT_TRUE(dialogos.mensajes.empty());
  ::kill(*uno.begin(), SIGCONT);
}

// With no runtime folder the private folder is in the home folder's cache, whose path may be
// longer than a socket's file name can be: five presses of F1 still give one viewer, which
// takes every request.
TEST(VisorProceso, ConUnaCasaDeRutaLargaCincoPeticionesDanUnVisor) {
  // The font list is read at start-up in parallel, and fontconfig reads HOME while it does:
  // it is waited for before HOME changes.
  QFontDatabase::families();
  QTemporaryDir raiz;
  QString casa = raiz.path() + QStringLiteral("/casa-de-una-alumna");
  while (casa.size() < 94) casa += QLatin1Char('x');
  ASSERT_EQ(casa.size(), 94);
  ASSERT_TRUE(QDir().mkpath(casa));
  VariableDeEntorno personal("HOME", QFile::encodeName(casa));
  VariableDeEntorno sinRuntime("XDG_RUNTIME_DIR", "");
  VariableDeEntorno sinCache("XDG_CACHE_HOME", "");
  VariableDeEntorno pantalla("QT_QPA_PLATFORM", "offscreen");
  CarpetaConVisor c;
  DialogosGuion dialogos;
  VisorAyudaProceso visor(c.programa, c.programa, dialogos);
  const QString ruta = CanalAyuda::Ruta(c.programa);
  ASSERT_TRUE(ruta.startsWith(casa + QStringLiteral("/.cache/"))) << ruta.toStdString();
  EXPECT_GE(QFile::encodeName(ruta).size(), static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
      << "the case needs a name that would not fit a socket's path";
  for (const int contexto : {1, 60, 71, 100, 110}) {
    visor.AbrirTema(c.programa + QStringLiteral("/zorval.hlp"), contexto);
    Esperar([] { return false; }, 300);  // a person's pace between presses
  }
  EXPECT_TRUE(Esperar([&] { return c.Visores().size() == 1; }));
  Esperar([] { return false; }, 1000);
  EXPECT_EQ(c.Visores().size(), 1u);
  EXPECT_TRUE(Escucha(ruta));
  EXPECT_TRUE(dialogos.mensajes.empty());
}

// The viewer is the one installed beside the program: a program of that name in the user's
// folder is never run.
TEST(VisorProceso, ElVisorEsElInstaladoNuncaUnoDeLaCarpetaDelUsuario) {
  QTemporaryDir runtime, usuario;
  VariableDeEntorno e("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  VariableDeEntorno pantalla("QT_QPA_PLATFORM", "offscreen");
  const QString marca = usuario.filePath(QStringLiteral("ejecutado"));
  Escribir(usuario.filePath(QStringLiteral("zorval-visor")), "#!/bin/sh\ntouch '" + QFile::encodeName(marca) + "'\n");
  ASSERT_EQ(::chmod(QFile::encodeName(usuario.filePath(QStringLiteral("zorval-visor"))).constData(), 0755), 0);
  CarpetaConVisor instalada;
  DialogosGuion dialogos;
  VisorAyudaProceso visor(usuario.path(), instalada.programa, dialogos);
  visor.AbrirTema(instalada.programa + QStringLiteral("/zorval.hlp"), 1);
  EXPECT_TRUE(Esperar([&] { return instalada.Visores().size() == 1; }));
  Esperar([] { return false; }, 500);
  EXPECT_FALSE(QFile::exists(marca)) << "the user's folder's program ran";
  EXPECT_TRUE(dialogos.mensajes.empty());
}

// A raw client that sends a request and reads the answer; "" when the other end shuts it.
QByteArray Hablar(const QString& ruta, const QByteArray& linea) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  const QByteArray n = CanalAyuda::Direccion(ruta);
  std::memcpy(dir.sun_path + 1, n.constData(), static_cast<size_t>(n.size()));
  const auto largo = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n.size()));
  QByteArray respuesta;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&dir), largo) == 0 &&
      ::send(fd, linea.constData(), static_cast<size_t>(linea.size()), MSG_NOSIGNAL) == linea.size()) {
    timeval espera{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    char b[64];
    ssize_t r;
    while ((r = ::recv(fd, b, sizeof b, 0)) > 0) respuesta += QByteArray(b, r);
  }
  ::close(fd);
  return respuesta;
}

void DarA(const QString& ruta, uid_t uid) { ASSERT_EQ(::chown(QFile::encodeName(ruta).constData(), uid, uid), 0); }

// A viewer run by another user answers nobody but that user, even one who can reach its
// socket (root here): the request never reaches its window.
TEST(VisorProceso, UnVisorSoloAtiendeASuUsuario) {
  if (::getuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/setpriv"))) GTEST_SKIP() << "needs root and setpriv";
  CarpetaConVisor c;
  ASSERT_EQ(::chmod(QFile::encodeName(c.dir.path()).constData(), 0755), 0);
  QTemporaryDir runtime, cache;
  DarA(runtime.path(), kOtro);
  DarA(cache.path(), kOtro);
  QProcess visor;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
  env.insert(QStringLiteral("HOME"), cache.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  visor.setProcessEnvironment(env);
  visor.start(QStringLiteral("/usr/bin/setpriv"),
              {QStringLiteral("--reuid=%1").arg(kOtro), QStringLiteral("--regid=%1").arg(kOtro),
               QStringLiteral("--clear-groups"), c.programa + "/zorval-visor", QStringLiteral("--tema"),
               c.programa + "/zorval.hlp", QStringLiteral("1")});
  const QString ruta = [&] {
    VariableDeEntorno e("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The name as the other user's viewer makes it: its private folder is that one.
    return runtime.path() + "/" + QFileInfo(CanalAyuda::Ruta(c.programa)).fileName();
  }();
  ASSERT_TRUE(Esperar([&] { return Escucha(ruta); })) << visor.readAllStandardError().toStdString();
  const QByteArray linea = R"({"operacion":"tema","archivo":")" + QFile::encodeName(c.programa) +
                           R"(/zorval.hlp","contexto":60})"
                           "\n";
  EXPECT_EQ(Hablar(ruta, linea), QByteArray()) << "the viewer took a request from another user";
  // The program's own side refuses a viewer of another user as well.
  EXPECT_FALSE(CanalAyuda::Entregar(ruta, CanalAyuda::DeArgumentos({"--tema", c.programa + "/zorval.hlp", "60"})));
  visor.kill();
  visor.waitForFinished(5000);
}

// As the other user, in the shared temporary folder: mkdir with these arguments.
void ComoOtro(const QStringList& orden) {
  QStringList args{QStringLiteral("--reuid=%1").arg(kOtro), QStringLiteral("--regid=%1").arg(kOtro),
                   QStringLiteral("--clear-groups")};
  ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/setpriv"), args + orden), 0) << orden.join(' ').toStdString();
}

// Another user of the machine makes first the names this user's help would take in the
// temporary folder everyone writes (no runtime folder of the session): this user's help still
// has one viewer, which takes every request, and an index it can write.
TEST(VisorProceso, OtroUsuarioNoApagaLaAyuda) {
  if (::getuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/setpriv"))) GTEST_SKIP() << "needs root and setpriv";
  QTemporaryDir compartida, casa;
  ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
  const QString uid = QString::number(::getuid());
  ComoOtro(
      {QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("777"), compartida.filePath("zorval-" + uid)});
  ComoOtro({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("755"),
            compartida.filePath("zorval-ayuda-" + uid)});
  VariableDeEntorno temporal("TMPDIR", QFile::encodeName(compartida.path()));
  VariableDeEntorno runtime("XDG_RUNTIME_DIR", "");
  VariableDeEntorno personal("HOME", QFile::encodeName(casa.path()));
  ASSERT_TRUE(QFile(casa.filePath("no")).open(QIODevice::WriteOnly));  // so no cache can be made there
  {
    // The viewer's index: the cache cannot be used, the other user's folder is not taken.
    VariableDeEntorno cache("XDG_CACHE_HOME", QFile::encodeName(casa.filePath("no/hay/cache")));
    VisorAyudaQt visor;
    visor.AbrirTema(QStringLiteral(ZORVAL_CARPETA "/ZORVAL.HLP"), 110);
    auto* tema = visor.Ventana() ? visor.Ventana()->findChild<QTextBrowser*>(QStringLiteral("Tema")) : nullptr;
    ASSERT_NE(tema, nullptr);
    EXPECT_TRUE(Esperar([&] { return tema->source().fileName() == QLatin1String("responder.html"); }))
        << tema->toPlainText().toStdString();
  }

  // The channel, with the user's own cache folder: two requests, one viewer.
  VariableDeEntorno pantalla("QT_QPA_PLATFORM", "offscreen");
  CarpetaConVisor c;
  DialogosGuion dialogos;
  VisorAyudaProceso visor(c.programa, c.programa, dialogos);
  const QString ayuda = c.programa + QStringLiteral("/zorval.hlp");
  const QString ruta = CanalAyuda::Ruta(c.programa);
  ASSERT_FALSE(ruta.isEmpty()) << "no private folder for the channel";
  EXPECT_FALSE(ruta.startsWith(compartida.path()));
  visor.AbrirTema(ayuda, 1);
  ASSERT_TRUE(Esperar([&] { return CanalAyuda::VisorVivo(ruta) && Escucha(ruta); }));
  visor.AbrirTema(ayuda, 60);
  Esperar([] { return false; }, 2000);
  EXPECT_EQ(c.Visores().size(), 1u);
}
}  // namespace

namespace {
// Another user listens at a name of the channel, as he could once its viewer has gone: the name
// of a viewer that ended, or the name the viewer alive keeps (as if its own bind had lost). F1
// is not asked of that dead channel again and again: within a second a fresh viewer is there,
// and it shows the help.
TEST(VisorProceso, UnNombreTomadoPorOtroNoDejaSinAyuda) {
  if (!PuedeSerOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  for (const bool vivo : {false, true}) {
    SCOPED_TRACE(vivo ? "the viewer alive" : "the viewer gone");
    QTemporaryDir runtime;
    VariableDeEntorno e("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    CarpetaConVisor c;
    DialogosGuion dialogos;
    VisorAyudaProceso visor(c.programa, c.programa, dialogos);
    const QString ayuda = c.programa + QStringLiteral("/zorval.hlp");
    const QString ruta = CanalAyuda::Ruta(c.programa);
    if (vivo) {
      visor.AbrirTema(ayuda, 1);
      ASSERT_TRUE(Esperar([&] { return CanalAyuda::VisorVivo(ruta) && Escucha(ruta); }));
    }
    const QByteArray tomado = CanalAyuda::NuevaDireccion(ruta);
    QProcess otro;
    otro.start(QStringLiteral("/usr/bin/setpriv"),
               ComoOtroUsuario() << QStringLiteral("/usr/bin/python3") << QStringLiteral("-c")
                                 << QStringLiteral("import socket, sys\n"
                                                   "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                                                   "s.bind(b'\\0' + sys.argv[1].encode()); s.listen(64)\n"
                                                   "print('listo', flush=True)\n"
                                                   "sys.stdin.read()\n")
                                 << QString::fromLatin1(tomado));
    ASSERT_TRUE(otro.waitForReadyRead(10000)) << otro.readAllStandardError().toStdString();
    const std::size_t antes = c.Visores().size();
    QElapsedTimer t;
    t.start();
    visor.AbrirTema(ayuda, 60);
    EXPECT_TRUE(Esperar([&] { return c.Visores().size() == antes + 1; }, 1000)) << "no fresh viewer within a second";
    EXPECT_LT(t.elapsed(), 1000);
    // The fresh viewer shows the help: it is there to stay, past the time a hand-over is tried.
    Esperar([] { return false; }, 6000);
    EXPECT_EQ(c.Visores().size(), antes + 1);
    EXPECT_TRUE(dialogos.mensajes.empty());
    otro.closeWriteChannel();
    if (!otro.waitForFinished(5000)) otro.kill();
  }
}
}  // namespace
