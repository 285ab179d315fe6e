// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of his own that each user gets from a program installed for the whole system,
// and the program folder that no one else may write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "comun/Archivos.h"
#include "comun/OtroUsuario.h"
#include "formato/CarpetaUsuario.h"
#include "platform/CarpetaPropia.h"

namespace {

// An installed program folder, an example folder, and a home for the user's folder.
struct Instalacion {
  QTemporaryDir raiz;
  QString instalada = raiz.filePath(QStringLiteral("usr/lib/zorval"));
  QString ejemplos = raiz.filePath(QStringLiteral("usr/share/zorval/ejemplos"));
  QString carpeta = raiz.filePath(QStringLiteral("casa/ZORVAL"));

  Instalacion() {
    QDir().mkpath(instalada);
    QDir().mkpath(ejemplos);
    QDir().mkpath(raiz.filePath(QStringLiteral("casa")));
    for (const char* nombre : {"zorval", "zorval-visor", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav"})
      Escribir(instalada + QLatin1Char('/') + QLatin1String(nombre), QByteArray("instalado ") + nombre);
    Escribir(instalada + QStringLiteral("/.oculto"), "no");
    Escribir(ejemplos + QStringLiteral("/Cultura general.pre"), QByteArray(2400, ' '));
  }
  QString En(const QString& nombre) const { return carpeta + QLatin1Char('/') + nombre; }
  QString Preparar() const { return CarpetaPropia::Preparar(instalada, carpeta, ejemplos); }
};

// Where the entry leads, or "" if it is no link.
QString Enlace(const QString& ruta) {
  return QFileInfo(ruta).isSymLink() ? QFileInfo(ruta).symLinkTarget() : QString();
}

TEST(CarpetaUsuario, LaPrimeraVezSeHaceSoloParaElConElEjemploYLosEnlaces) {
  Instalacion i;
  ASSERT_EQ(i.Preparar(), QString());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(i.carpeta).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Listado(i.carpeta),
            (QStringList{"Cultura general.pre", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav", "zorval", "zorval-visor"}));
  // The help file and the sounds are read through the links, beside the program.
  EXPECT_EQ(Enlace(i.En("ZORVAL.HLP")), i.instalada + QStringLiteral("/ZORVAL.HLP"));
  EXPECT_EQ(Contenido(i.En("Zorval2.wav")), QByteArray("instalado Zorval2.wav"));
  EXPECT_EQ(Contenido(i.En("Cultura general.pre")), QByteArray(2400, ' '));
  EXPECT_FALSE(QFileInfo(i.En("Cultura general.pre")).isSymLink());
}

// A folder that ./instalar made, or one the user has been using: his files stay as they are.
TEST(CarpetaUsuario, UnaCarpetaQueYaExisteSoloRecibeLosEnlacesQueLeFaltan) {
  Instalacion i;
  QDir().mkpath(i.carpeta);
  Escribir(i.En("ZORVAL.HLP"), "copia de ./instalar");
  Escribir(i.En("Historia.pre"), QByteArray(4800, 'h'));
  QFile::link(QStringLiteral("/otra/parte/Zorval1.wav"), i.En("Zorval1.wav"));
  ASSERT_EQ(i.Preparar(), QString());
  EXPECT_EQ(Contenido(i.En("ZORVAL.HLP")), QByteArray("copia de ./instalar"));
  EXPECT_EQ(Contenido(i.En("Historia.pre")), QByteArray(4800, 'h'));
  EXPECT_EQ(Enlace(i.En("Zorval1.wav")), QStringLiteral("/otra/parte/Zorval1.wav"));
  EXPECT_EQ(Enlace(i.En("Zorval2.wav")), i.instalada + QStringLiteral("/Zorval2.wav"));
  EXPECT_FALSE(QFile::exists(i.En("Cultura general.pre"))) << "the example goes to a new folder only";
}

// A later start after an upgrade: what the package dropped goes, what it added comes; the
// example the user deleted does not come back.
TEST(CarpetaUsuario, TrasActualizarSigueLoInstaladoYNoVuelveElEjemplo) {
  Instalacion i;
  ASSERT_EQ(i.Preparar(), QString());
  ASSERT_TRUE(QFile::remove(i.En("Cultura general.pre")));
  ASSERT_TRUE(QFile::remove(i.instalada + QStringLiteral("/zorval-visor")));
  Escribir(i.instalada + QStringLiteral("/modulo.so"), "nuevo");
  ASSERT_EQ(i.Preparar(), QString());
  EXPECT_EQ(Listado(i.carpeta), (QStringList{"ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav", "modulo.so", "zorval"}));
}

TEST(CarpetaUsuario, DicePorQueNoPuedePrepararla) {
  Instalacion i;
  Escribir(i.carpeta, "un archivo donde iría la carpeta");
  EXPECT_EQ(i.Preparar(), QStringLiteral("ya existe y no es una carpeta"));
  EXPECT_FALSE(CarpetaPropia::Preparar(i.instalada, QString(), i.ejemplos).isEmpty());
  EXPECT_FALSE(CarpetaPropia::Preparar(i.raiz.filePath(QStringLiteral("no/hay")), i.En("x"), i.ejemplos).isEmpty());
}

TEST(CarpetaUsuario, LaRutaEsLaPedidaOLaDeSuCasa) {
  const QByteArray home = qgetenv("HOME"), pedida = qgetenv("ZORVAL_CARPETA");
  const struct {
    const char* home;
    const char* pedida;
    QString ruta;
  } casos[] = {
      {"/home/ana", nullptr, QStringLiteral("/home/ana/ZORVAL")},
      {"/home/ana/", nullptr, QStringLiteral("/home/ana/ZORVAL")},
      {"/home/ana", "/srv/aula 3/ZORVAL", QStringLiteral("/srv/aula 3/ZORVAL")},
      {"/home/ana", "temarios", QDir::currentPath() + QStringLiteral("/temarios")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta.toStdString());
    qputenv("HOME", c.home);
    if (c.pedida) qputenv("ZORVAL_CARPETA", c.pedida);
    else qunsetenv("ZORVAL_CARPETA");
    EXPECT_EQ(CarpetaUsuario::Ruta(), c.ruta);
  }
  // Without HOME, the account's own home folder.
  qunsetenv("HOME");
  qunsetenv("ZORVAL_CARPETA");
  EXPECT_TRUE(CarpetaUsuario::Ruta().endsWith(QStringLiteral("/ZORVAL")));
  EXPECT_NE(CarpetaUsuario::Ruta(), QStringLiteral("/ZORVAL"));
  qputenv("HOME", home);
  if (!pedida.isNull()) qputenv("ZORVAL_CARPETA", pedida);
  // A build that is not the system's keeps the executable's folder.
  if (!CarpetaUsuario::DelSistema()) {
    EXPECT_EQ(CarpetaUsuario::CarpetaDelPrograma(QStringLiteral("/opt/z")), QStringLiteral("/opt/z"));
  }
}

constexpr uid_t kOtro = 65534;  // another user of this machine

bool HayOtroUsuario() { return ::getuid() == 0 && QFile::exists(QStringLiteral("/usr/bin/setpriv")); }

// A shell command run as the other user.
void ComoOtro(const QString& orden) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/setpriv"),
                              {QStringLiteral("--reuid=%1").arg(kOtro), QStringLiteral("--regid=%1").arg(kOtro),
                               QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), orden}),
            0)
      << orden.toStdString();
}

void Modo(const QString& ruta, mode_t modo) { ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), modo), 0); }

// A folder someone else could write, or that is someone else's, is never the user's program
// folder: what another user put there (a program named like the help viewer) would run as him.
TEST(CarpetaUsuario, NoUsaUnaCarpetaDondeOtroPuedeEscribir) {
  if (!HayOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  const struct {
    const char* caso;
    mode_t modo;         // of the folder
    mode_t modoArriba;   // of the folder that holds it
    bool ajena;          // the folder belongs to the other user
    const char* porQue;  // the start of the reason, or nullptr when it may be used
  } casos[] = {
      {"de todos, con el visor de otro dentro", 01777, 0755, false, "otros usuarios pueden escribir en ella"},
      {"escribible por el grupo", 0770, 0755, false, "otros usuarios pueden escribir en ella"},
      {"de otro usuario", 0700, 0755, true, "es de otro usuario"},
      {"dentro de una carpeta de todos", 0700, 0777, false, "está dentro de "},
      {"propia dentro de una carpeta de todos con sticky", 0700, 01777, false, nullptr},
      {"propia y legible por otros", 0755, 0755, false, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Instalacion i;
    const QString casa = i.raiz.filePath(QStringLiteral("casa"));
    ASSERT_TRUE(QDir().mkpath(i.carpeta));
    Modo(i.raiz.path(), 0755);
    Modo(i.carpeta, c.modo);
    Modo(casa, c.modoArriba);
    if (c.ajena) {
      ASSERT_EQ(::chown(QFile::encodeName(i.carpeta).constData(), kOtro, kOtro), 0);
    }
    if (c.modo & S_IWOTH) {
      ComoOtro(
          QStringLiteral("printf '#!/bin/sh\ntouch %1/ejecutado\n' > '%2/zorval-visor' && chmod 755 '%2/zorval-visor'")
              .arg(i.raiz.path(), i.carpeta));
    }
    const QString porQue = i.Preparar();
    if (c.porQue) {
      EXPECT_TRUE(porQue.startsWith(QString::fromUtf8(c.porQue))) << porQue.toStdString();
    } else {
      EXPECT_EQ(porQue, QString());
      EXPECT_EQ(Enlace(i.En("zorval-visor")), i.instalada + QStringLiteral("/zorval-visor"));
    }
    EXPECT_FALSE(QFile::exists(i.raiz.filePath(QStringLiteral("ejecutado"))));
  }
}

// A folder that is the user's own now, with an entry another user left where a program link
// belongs (from a time others could write it): the entry goes, the link to the installed one
// takes its place; a folder of another's there is refused, never entered.
TEST(CarpetaUsuario, LoQueOtroDejoDondeVaUnEnlaceNoSeQueda) {
  if (!HayOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  Instalacion i;
  ASSERT_TRUE(QDir().mkpath(i.carpeta));
  Modo(i.raiz.path(), 0755);
  Modo(i.carpeta, 01777);
  ComoOtro(QStringLiteral("printf '#!/bin/sh\n' > '%1/zorval-visor' && chmod 755 '%1/zorval-visor' && "
                          "ln -s /tmp/de-otro '%1/ZORVAL.HLP'")
               .arg(i.carpeta));
  Escribir(i.En("Historia.pre"), QByteArray(2400, 'h'));
  Modo(i.carpeta, 0700);
  ASSERT_EQ(i.Preparar(), QString());
  EXPECT_EQ(Enlace(i.En("zorval-visor")), i.instalada + QStringLiteral("/zorval-visor"));
  EXPECT_EQ(Enlace(i.En("ZORVAL.HLP")), i.instalada + QStringLiteral("/ZORVAL.HLP"));
  EXPECT_EQ(Contenido(i.En("Historia.pre")), QByteArray(2400, 'h'));
  EXPECT_EQ(Listado(i.carpeta),
            (QStringList{"Historia.pre", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav", "zorval", "zorval-visor"}));

  ASSERT_TRUE(QFile::remove(i.En("zorval-visor")));
  Modo(i.carpeta, 01777);
  ComoOtro(QStringLiteral("mkdir '%1/zorval-visor'").arg(i.carpeta));
  Modo(i.carpeta, 0700);
  EXPECT_TRUE(i.Preparar().contains(QStringLiteral("es de otro usuario"))) << i.Preparar().toStdString();
}

// Built for a folder of its own (./instalar, ./run), the program folder is the executable's:
// one that others can write is refused; one that is only read, or that its group shares, is not.
TEST(CarpetaUsuario, LaCarpetaDelEjecutableNoPuedeSerDeTodos) {
  QTemporaryDir d;
  const struct {
    mode_t modo;
    bool ajena;
    bool sirve;
  } casos[] = {
      {0755, false, true}, {0775, false, true}, {0755, true, true}, {0777, false, false}, {01777, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    if (c.ajena && !HayOtroUsuario()) continue;
    const QString carpeta = d.filePath(QString::number(c.modo, 8) + (c.ajena ? "-ajena" : ""));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    Modo(carpeta, c.modo);
    if (c.ajena) {
      ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), kOtro, kOtro), 0);
    }
    EXPECT_EQ(CarpetaPropia::PorQueNoSirve(carpeta, false).isEmpty(), c.sirve);
  }
}

// The real program copied into a folder everyone can write, where another user has put a
// program named like the help viewer: it refuses to start, says why, and runs nothing of his.
TEST(CarpetaUsuario, ElProgramaNoArrancaEnUnaCarpetaDeTodos) {
  if (!HayOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  if (CarpetaUsuario::DelSistema()) GTEST_SKIP() << "the system's build keeps the user's folder";
  QTemporaryDir d;
  Modo(d.path(), 0755);
  const QString compartida = d.filePath(QStringLiteral("compartida"));
  ASSERT_TRUE(QDir().mkpath(compartida));
  Modo(compartida, 01777);
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVAL_CARPETA "/zorval"), compartida + QStringLiteral("/zorval")));
  ComoOtro(QStringLiteral("printf '#!/bin/sh\ntouch %1/ejecutado\n' > '%2/zorval-visor' && chmod 755 '%2/zorval-visor'")
               .arg(d.path(), compartida));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(compartida + QStringLiteral("/zorval"), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  QByteArray error;
  QElapsedTimer t;
  t.start();
  while (!error.contains("usted.") && t.elapsed() < 20000 && p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(200);
    error += p.readAllStandardError();
  }
  p.kill();
  p.waitForFinished(5000);
  EXPECT_TRUE(error.contains("No se puede preparar la carpeta de ZORVAL " + QFile::encodeName(compartida) +
                             ": otros usuarios pueden escribir en ella"))
      << error.toStdString();
  EXPECT_FALSE(QFile::exists(compartida + QStringLiteral("/.zorval.lock"))) << "it started";
  EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("ejecutado"))));
}

// ZORVAL_CARPETA names a link that another user owns (in a folder everyone may add to) and
// flips, as fast as he can, between the
// user's folder and a folder of his that everyone can write, while the folder is prepared
// again and again: every time the name is refused for his link, and nothing is ever made in
// his folder. The user's own link to his folder is followed, and the folder used by its path
// without links.
TEST(CarpetaUsuario, UnEnlaceDeOtroQueCambiaNoLlevaASuCarpeta) {
  if (!PuedeSerOtroUsuario()) GTEST_SKIP() << "needs root and setpriv";
  Instalacion i;
  Modo(i.raiz.path(), 0755);
  ASSERT_EQ(i.Preparar(), QString());
  const QString suya = i.raiz.filePath(QStringLiteral("otro"));
  const QString publica = suya + QStringLiteral("/pub");
  // In a folder everyone may add to, as /tmp: only the link is his.
  const QString comun = i.raiz.filePath(QStringLiteral("comun"));
  const QString enlace = comun + QStringLiteral("/enlace");
  ASSERT_TRUE(QDir().mkpath(publica) && QDir().mkpath(comun));
  Modo(comun, 01777);
  Modo(publica, 0777);
  for (const QString& r : {suya, publica})
    ASSERT_EQ(::chown(QFile::encodeName(r).constData(), OtroUid(), OtroUid()), 0);
  QProcess otro;
  otro.start(QStringLiteral("/usr/bin/setpriv"), ComoOtroUsuario()
                                                     << QStringLiteral("/usr/bin/python3") << QStringLiteral("-c")
                                                     << QStringLiteral("import os, sys\n"
                                                                       "enlace, a, b = sys.argv[1:]\n"
                                                                       "while True:\n"
                                                                       "    for destino in (a, b):\n"
                                                                       "        os.symlink(destino, enlace + '.t')\n"
                                                                       "        os.rename(enlace + '.t', enlace)\n")
                                                     << enlace << i.carpeta << publica);
  ASSERT_TRUE(otro.waitForStarted(5000));
  QElapsedTimer t;
  t.start();
  while (!QFileInfo(enlace).isSymLink() && t.elapsed() < 5000) QThread::msleep(10);
  for (int vez = 0; vez < 30; ++vez) {
    QString resuelta;
    const QString porQue = CarpetaPropia::Preparar(i.instalada, enlace, i.ejemplos, &resuelta);
    EXPECT_TRUE(porQue.startsWith(QStringLiteral("pasa por %1, un enlace de otro usuario").arg(enlace)))
        << vez << ": " << porQue.toStdString();
    EXPECT_EQ(resuelta, QString());
  }
  EXPECT_EQ(otro.state(), QProcess::Running) << otro.readAllStandardError().toStdString();
  otro.kill();
  otro.waitForFinished(5000);
  EXPECT_EQ(Listado(publica), QStringList());

  const QString mio = i.raiz.filePath(QStringLiteral("casa/mio"));
  ASSERT_TRUE(QFile::link(QStringLiteral("ZORVAL"), mio));
  QString resuelta;
  EXPECT_EQ(CarpetaPropia::Preparar(i.instalada, mio, i.ejemplos, &resuelta), QString());
  EXPECT_EQ(resuelta, i.carpeta);
}

}  // namespace
