// The folder of his own that each user gets from a program installed for the whole system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "comun/Archivos.h"
#include "platform/CarpetaUsuario.h"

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
  QString Preparar() const { return CarpetaUsuario::Preparar(instalada, carpeta, ejemplos); }
};

// Where the entry leads, or "" if it is no link.
QString Enlace(const QString& ruta) { return QFileInfo(ruta).isSymLink() ? QFileInfo(ruta).symLinkTarget() : QString(); }

TEST(CarpetaUsuario, LaPrimeraVezSeHaceSoloParaElConElEjemploYLosEnlaces) {
  Instalacion i;
  ASSERT_EQ(i.Preparar(), QString());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(i.carpeta).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Listado(i.carpeta), (QStringList{"Cultura general.pre", "ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav",
                                            "zorval", "zorval-visor"}));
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
  EXPECT_EQ(Listado(i.carpeta),
            (QStringList{"ZORVAL.HLP", "Zorval1.wav", "Zorval2.wav", "modulo.so", "zorval"}));
}

TEST(CarpetaUsuario, DicePorQueNoPuedePrepararla) {
  Instalacion i;
  Escribir(i.carpeta, "un archivo donde iría la carpeta");
  EXPECT_EQ(i.Preparar(), QStringLiteral("ya existe y no es una carpeta"));
  EXPECT_FALSE(CarpetaUsuario::Preparar(i.instalada, QString(), i.ejemplos).isEmpty());
  EXPECT_FALSE(CarpetaUsuario::Preparar(i.raiz.filePath(QStringLiteral("no/hay")), i.En("x"), i.ejemplos).isEmpty());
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
    if (c.pedida) qputenv("ZORVAL_CARPETA", c.pedida); else qunsetenv("ZORVAL_CARPETA");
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
  if (!CarpetaUsuario::DelSistema()) EXPECT_EQ(CarpetaUsuario::CarpetaDelPrograma(QStringLiteral("/opt/z")), QStringLiteral("/opt/z"));
}

}  // namespace
