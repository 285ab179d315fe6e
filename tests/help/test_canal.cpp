// SPDX-License-Identifier: GPL-3.0-or-later
// The channel to the help viewer: where its socket lives, and whom a request goes to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "help/Entorno.h"
#include "platform/CanalAyuda.h"

namespace {
TEST(CanalAyuda, ElSocketEstaEnUnaCarpetaQueSoloEsteUsuarioAbre) {
  QTemporaryDir raiz, cache;
  VariableDeEntorno c("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  const QString programa = raiz.filePath("ZORVAL");
  ASSERT_TRUE(QDir().mkpath(programa));
  ASSERT_TRUE(QFile::link(programa, raiz.filePath("enlace")));
  const struct {
    const char* nombre;
    int modo;
    bool ajena;  // owned by another user (root only can make one)
    bool usada;
  } casos[] = {
      {"privada", 0700, false, true},
      {"legible por otros", 0755, false, false},
      {"escribible por todos", 0777, false, false},
      {"de otro usuario", 0700, true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.ajena && ::getuid() != 0) continue;
    const QString runtime = raiz.filePath(QString::fromLatin1(c.nombre).replace(' ', '-'));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.modo), 0);
    if (c.ajena) {
      ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
    }
    VariableDeEntorno e("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString ruta = CanalAyuda::Ruta(programa);
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_EQ(ruta.startsWith(runtime + '/'), c.usada) << ruta.toStdString();
    if (!c.usada) {
      // The fallback is a folder of this user's that nobody else can enter.
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(ruta).path()).constData(), &st), 0);
      EXPECT_EQ(st.st_uid, ::getuid());
      EXPECT_EQ(st.st_mode & 077, 0u);
    }
    // One name per program folder, however it is reached.
    EXPECT_EQ(CanalAyuda::Ruta(raiz.filePath("enlace")), ruta);
    EXPECT_NE(CanalAyuda::Ruta(raiz.path()), ruta);
  }
}

// A socket of the right name that another user listens on (any user may take a name of the
// abstract namespace) gets no request: the file path asked for is not told to a stranger. The
// same server run as this user gets it.
TEST(CanalAyuda, UnServidorDeOtroUsuarioNoRecibeLaPeticion) {
  if (::getuid() != 0 || !QFile::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  QTemporaryDir carpeta;
  ASSERT_EQ(::chmod(QFile::encodeName(carpeta.path()).constData(), 0777), 0);
  const char* servidor = R"(
import os, socket, sys
ruta = sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(b"\0" + sys.argv[1].encode()); s.listen(1)
print("listo", flush=True)
c, _ = s.accept(); c.settimeout(5)
datos = b""
try:
    while b"\n" not in datos:
        trozo = c.recv(4096)
        if not trozo: break
        datos += trozo
    c.sendall(b"hecho\n")
except OSError:
    pass
with open(ruta + ".recibido", "wb") as f: f.write(datos)
)";
  const QJsonObject peticion{{"operacion", "tema"}, {"archivo", "/secreto/ZORVAL.HLP"}, {"contexto", 1}};
  for (const bool ajeno : {true, false}) {
    SCOPED_TRACE(ajeno ? "otro usuario" : "este usuario");
    const QString ruta = carpeta.filePath(ajeno ? "ajeno" : "propio");
    QProcess p;
    QStringList args{"/usr/bin/python3", "-c", servidor, QString::fromLatin1(CanalAyuda::NuevaDireccion(ruta)), ruta};
    if (ajeno) args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + args;
    p.start(ajeno ? "/usr/bin/setpriv" : args.takeFirst(), args);
    ASSERT_TRUE(p.waitForReadyRead(10000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(CanalAyuda::Entregar(ruta, peticion), !ajeno);
    ASSERT_TRUE(p.waitForFinished(10000));
    QFile recibido(ruta + ".recibido");
    ASSERT_TRUE(recibido.open(QIODevice::ReadOnly));
    EXPECT_EQ(recibido.readAll().contains("secreto"), !ajeno);
  }
}
}  // namespace
