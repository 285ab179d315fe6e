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
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>
#include <set>

#include "comun/Banco.h"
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

// A stopped viewer (kill -STOP) neither holds up the window that asks it for a topic nor
// gets a second viewer beside it; the request waits in its socket.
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
  ASSERT_TRUE(Esperar([&] { return CanalAyuda::VisorVivo(ruta) && QFileInfo::exists(ruta); }));
  const std::set<pid_t> uno = c.Visores();
  ASSERT_EQ(uno.size(), 1u);
  ASSERT_EQ(::kill(*uno.begin(), SIGSTOP), 0);

  QElapsedTimer t;
  t.start();
  visor.AbrirTema(ayuda, 60);
  // A bound far above a hand-over, far below the wait of a blocking one.
  EXPECT_LT(t.elapsed(), 1000) << "the window waited for the stopped viewer";
  Esperar([] { return false; }, 3000);
  EXPECT_EQ(c.Visores(), uno) << "a second viewer started";
  EXPECT_TRUE(dialogos.mensajes.empty());
  ::kill(*uno.begin(), SIGCONT);
}

// A raw client that sends a request and reads the answer; "" when the other end shuts it.
QByteArray Hablar(const QString& ruta, const QByteArray& linea) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  const QByteArray n = QFile::encodeName(ruta);
  std::memcpy(dir.sun_path, n.constData(), static_cast<size_t>(n.size()));
  QByteArray respuesta;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 &&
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

void DarA(const QString& ruta, uid_t uid) {
  ASSERT_EQ(::chown(QFile::encodeName(ruta).constData(), uid, uid), 0);
}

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
  ASSERT_TRUE(Esperar([&] { return QFileInfo::exists(ruta); })) << visor.readAllStandardError().toStdString();
  const QByteArray linea = R"({"operacion":"tema","archivo":")" + QFile::encodeName(c.programa) + R"(/zorval.hlp","contexto":60})" "\n";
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
  ComoOtro({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("777"), compartida.filePath("zorval-" + uid)});
  ComoOtro({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("755"), compartida.filePath("zorval-ayuda-" + uid)});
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
  ASSERT_TRUE(Esperar([&] { return CanalAyuda::VisorVivo(ruta) && QFileInfo::exists(ruta); }));
  visor.AbrirTema(ayuda, 60);
  Esperar([] { return false; }, 2000);
  EXPECT_EQ(c.Visores().size(), 1u);
}
}  // namespace
