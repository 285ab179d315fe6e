// SPDX-License-Identifier: GPL-3.0-or-later
// The tool among other programs and odd files: the program's lock held by a real process, a
// real pipe, a link to /dev/zero, a sparse file, a kill half-way, /dev/full, links.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>

#include "Orden.h"
#include "comun/Banco.h"

namespace {

class ArchivosRaros : public EnCarpetaTemporal {};

// A process that holds the program's lock on a folder, as a running ZORVAL does.
class Cerrojo {
 public:
  explicit Cerrojo(const QString& carpeta) {
    // One process that holds it, so that killing it lets it go.
    p_.start(QStringLiteral("sh"),
             {QStringLiteral("-c"), QStringLiteral("exec 9>\"$1\" && flock -n 9 && echo tomado && exec sleep 120"),
              QStringLiteral("sh"), QDir(carpeta).filePath(QStringLiteral(".zorval.lock"))});
    tomado_ = p_.waitForReadyRead(10000) && p_.readAll().startsWith("tomado");
  }
  ~Cerrojo() {
    p_.kill();
    p_.waitForFinished(10000);
  }
  bool Tomado() const { return tomado_; }

 private:
  QProcess p_;
  bool tomado_ = false;
};

// A syllabus of a folder whose program runs is not replaced unless asked, and then it is said.
TEST_F(ArchivosRaros, NoSeReemplazaUnTemarioConElProgramaAbierto) {
  Escribir(Ruta(QStringLiteral("Test.pre")), Registro("Vieja"));
  Escribir(Ruta(QStringLiteral("dos.csv")), "Nueva,C,F1,F2\n");
  const QStringList importar = {QStringLiteral("importar"), QStringLiteral("--reemplazar"),
                                Ruta(QStringLiteral("dos.csv")), Ruta(QStringLiteral("Test.pre"))};
  {
    Cerrojo abierto(dir.path());
    ASSERT_TRUE(abierto.Tomado());
    Salida s = ZorvalTemario(importar);
    EXPECT_EQ(s.estado, 5);
    EXPECT_TRUE(s.error.contains(QStringLiteral("ZORVAL está abierto en %1; no se ha tocado %2")
                                     .arg(dir.path(), Ruta(QStringLiteral("Test.pre")))))
        << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("Test.pre"))), Registro("Vieja"));
    // A new syllabus takes nothing from the running program.
    EXPECT_EQ(
        ZorvalTemario({QStringLiteral("importar"), Ruta(QStringLiteral("dos.csv")), Ruta(QStringLiteral("Otro.pre"))})
            .estado,
        0);

    s = ZorvalTemario(QStringList(importar) << QStringLiteral("--aunque-este-abierto"));
    EXPECT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_TRUE(s.error.contains(QStringLiteral("aviso: ZORVAL está abierto en %1; se reemplaza").arg(dir.path())));
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("Test.pre"))), Registro("Nueva"));
  }
  // The lock file left behind by a program that ended holds nothing.
  Escribir(Ruta(QStringLiteral("dos.csv")), "Otra,C,F1,F2\n");
  EXPECT_EQ(ZorvalTemario(importar).estado, 0);
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("Test.pre"))), Registro("Otra"));
}

// A failed sync of the new syllabus: a failure, the old file whole, nothing left.
TEST_F(ArchivosRaros, UnaSincroniaFallidaEsUnFallo) {
  Escribir(Ruta(QStringLiteral("t.pre")), Registro("Vieja"));
  Escribir(Ruta(QStringLiteral("n.csv")), "Nueva,C,F1,F2\n");
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FALLA_SINCRONIA));
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--reemplazar"),
                                  Ruta(QStringLiteral("n.csv")), Ruta(QStringLiteral("t.pre"))},
                                 {}, QStringLiteral(ZORVAL_TEMARIO), e);
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("No se ha escrito nada."))) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))), Registro("Vieja"));
  EXPECT_EQ(Listado(dir.path()), (QStringList{"n.csv", "t.pre"}));
}

// What is not a regular file is skipped with a word, at once; the files around it are told.
TEST_F(ArchivosRaros, LoQueNoEsUnArchivoNormalSeSalta) {
  Escribir(Ruta(QStringLiteral("a.pre")), Registro("P"));
  Escribir(Ruta(QStringLiteral("b.pre")), Registro("P") + "x");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Ruta(QStringLiteral("tubo.pre"))).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Ruta(QStringLiteral("cero.pre"))));
  // 30 GB that are nothing but a hole: read as zeros, counted without being read.
  {
    QFile f(Ruta(QStringLiteral("hueco.pre")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(12'500'000) * LongRegistro));
  }
  QElapsedTimer reloj;
  reloj.start();
  const Salida s = ZorvalTemario({QStringLiteral("comprobar"), Ruta(QStringLiteral("a.pre")),
                                  Ruta(QStringLiteral("tubo.pre")), Ruta(QStringLiteral("cero.pre")),
                                  Ruta(QStringLiteral("hueco.pre")), Ruta(QStringLiteral("b.pre"))});
  EXPECT_LT(reloj.elapsed(), 20000);
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(Ruta(QStringLiteral("tubo.pre")) +
                               QStringLiteral(": es una tubería, no un archivo normal; se salta.")))
      << s.error.toStdString();
  EXPECT_TRUE(s.error.contains(Ruta(QStringLiteral("cero.pre")) +
                               QStringLiteral(": es un dispositivo, no un archivo normal; se salta.")));
  const QStringList lineas = s.salida.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(lineas.size(), 3);
  EXPECT_EQ(lineas.first(), Ruta(QStringLiteral("a.pre")) + QStringLiteral(": 1 pregunta, bien."));
  EXPECT_TRUE(lineas.contains(Ruta(QStringLiteral("hueco.pre")) +
                              QStringLiteral(": 12500000 preguntas, con 100000000 problemas.")))
      << s.salida.left(400).toStdString();
  EXPECT_TRUE(lineas.contains(Ruta(QStringLiteral("hueco.pre")) + QStringLiteral(": ... y 99999900 problemas más.")));
  EXPECT_TRUE(lineas.contains(Ruta(QStringLiteral("hueco.pre")) +
                              QStringLiteral(": pregunta 13, enunciado: 600 bytes de control que ZORVAL no escribe (el "
                                             "primero, 0x00, NUL, en la posición 1)")));
  EXPECT_EQ(lineas.last(), Ruta(QStringLiteral("b.pre")) + QStringLiteral(": 1 pregunta, con 1 problema."));

  for (const QString& raro : {QStringLiteral("tubo.pre"), QStringLiteral("cero.pre")}) {
    const Salida e = ZorvalTemario({QStringLiteral("exportar"), Ruta(raro)});
    EXPECT_EQ(e.estado, 3);
    EXPECT_TRUE(e.error.contains(QStringLiteral("no un archivo normal; se salta"))) << e.error.toStdString();
  }
}

// Killed half-way: nothing at the syllabus's name, and what a split import had finished is
// removed by the next run.
TEST_F(ArchivosRaros, UnaOrdenInterrumpidaNoDejaNada) {
  QByteArray filas;
  for (int k = 0; k < 2000; ++k) filas += "P,C,F1,F2\n";
  for (const bool dividir : {false, true}) {
    SCOPED_TRACE(dividir);
    QProcess p;
    QStringList args = {QStringLiteral("importar"), QStringLiteral("-"), Ruta(QStringLiteral("t.pre"))};
    if (dividir) args.insert(1, QStringLiteral("--dividir"));
    p.start(QStringLiteral(ZORVAL_TEMARIO), args);
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write(filas);
    ASSERT_TRUE(p.waitForBytesWritten(10000));
    // Until the tool has written what it was given: its file, nameless, or the finished parts.
    QElapsedTimer reloj;
    reloj.start();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
    bool escribiendo = false;
    while (!escribiendo && reloj.elapsed() < 10000) {
      std::error_code e;
      for (const auto& fd : std::filesystem::directory_iterator(fds.toStdString(), e)) {
        char destino[4096];
        const ssize_t n = ::readlink(fd.path().c_str(), destino, sizeof destino);
        const QByteArray t(destino, n > 0 ? n : 0);
        if (t.startsWith(QFile::encodeName(dir.path())) && t.endsWith("(deleted)")) escribiendo = true;
      }
      if (dividir) escribiendo = escribiendo && Listado(dir.path()).size() > 100;
      if (!escribiendo) QThread::msleep(10);
    }
    ASSERT_TRUE(escribiendo);
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
    if (!dividir) EXPECT_EQ(Listado(dir.path()), QStringList());
  }
  // The finished parts of the killed run wait under hidden names; the next run removes them.
  EXPECT_TRUE(Listado(dir.path()).first().startsWith(QStringLiteral(".zorval-temario-")));
  ASSERT_EQ(
      ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), Ruta(QStringLiteral("u.pre"))}, "P,C,F1,F2\n")
          .estado,
      0);
  EXPECT_EQ(Listado(dir.path()), QStringList{QStringLiteral("u.pre")});
}

// Links as the program treats them; pipes and the standard output written into.
TEST_F(ArchivosRaros, EnlacesTuberiasYSalidaEstandar) {
  QTemporaryDir otra;
  const QString real = otra.filePath(QStringLiteral("real.pre"));
  Escribir(real, Registro("Vieja"));
  Escribir(otra.filePath(QStringLiteral("notas.txt")), "mías");
  Escribir(Ruta(QStringLiteral("uno.csv")), "Nueva,C,F1,F2\n");
  ASSERT_TRUE(QFile::link(real, Ruta(QStringLiteral("enlace.pre"))));
  ASSERT_TRUE(QFile::link(otra.filePath(QStringLiteral("notas.txt")), Ruta(QStringLiteral("notas.pre"))));
  ASSERT_TRUE(QFile::link(otra.filePath(QStringLiteral("nada.pre")), Ruta(QStringLiteral("roto.pre"))));
  auto importar = [&](const QString& destino) {
    return ZorvalTemario(
        {QStringLiteral("importar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("uno.csv")), Ruta(destino)});
  };
  Salida s = importar(QStringLiteral("enlace.pre"));
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_TRUE(QFileInfo(Ruta(QStringLiteral("enlace.pre"))).isSymLink());
  EXPECT_EQ(Contenido(real), Registro("Nueva"));
  EXPECT_EQ(Listado(otra.path()), (QStringList{"notas.txt", "real.pre"}));

  s = importar(QStringLiteral("notas.pre"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("que no es un temario (.pre)"))) << s.error.toStdString();
  EXPECT_EQ(Contenido(otra.filePath(QStringLiteral("notas.txt"))), "mías");
  s = importar(QStringLiteral("roto.pre"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("no se crea nada a través de un enlace"))) << s.error.toStdString();
  EXPECT_FALSE(QFile::exists(otra.filePath(QStringLiteral("nada.pre"))));

  // Into a pipe that someone reads: the pipe stays a pipe.
  const QString tubo = Ruta(QStringLiteral("salida.fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0644), 0);
  QProcess lector;
  lector.start(QStringLiteral("cat"), {tubo});
  ASSERT_TRUE(lector.waitForStarted(10000));
  const QByteArray esperado = "\"Nueva\",\"C\",\"F1\",\"F2\"\r\n";
  bool escrito = false;
  for (int intento = 0; !escrito && intento < 100; ++intento) {  // until cat has the pipe open
    s = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--reemplazar"), real, tubo});
    escrito = s.estado == 0;
    if (!escrito) QThread::msleep(20);
  }
  ASSERT_TRUE(escrito) << s.error.toStdString();
  ASSERT_TRUE(lector.waitForFinished(10000));
  EXPECT_EQ(lector.readAllStandardOutput(), esperado);
  EXPECT_TRUE(QFileInfo(tubo).isFile() == false && QFileInfo::exists(tubo));
  // A pipe that no one reads: said at once.
  s = ZorvalTemario({QStringLiteral("exportar"), real, tubo});
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("nadie lee de esa tubería"))) << s.error.toStdString();

  s = ZorvalTemario({QStringLiteral("exportar"), real, QStringLiteral("/dev/stdout")});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.salida.toUtf8(), esperado);
}

// A write that fails is a failure, in every order.
TEST_F(ArchivosRaros, UnaSalidaLlenaEsUnFallo) {
  Escribir(Ruta(QStringLiteral("t.pre")), Registro("P"));
  for (const QString& orden : {QStringLiteral("listar \"$1\""), QStringLiteral("comprobar \"$1/t.pre\""),
                               QStringLiteral("exportar \"$1/t.pre\""), QStringLiteral("--ayuda")}) {
    SCOPED_TRACE(orden.toStdString());
    const Salida s = PorShell(QStringLiteral("\"$T\" ") + orden + QStringLiteral(" >/dev/full"), {dir.path()});
    EXPECT_EQ(s.estado, 3);
    EXPECT_TRUE(s.error.contains(QStringLiteral("Disco lleno"))) << s.error.toStdString();
  }
}

}  // namespace
