// SPDX-License-Identifier: GPL-3.0-or-later
// Entries of the program folder that are not plain syllabi: links, pipes, files replaced
// while a message is open. No open waits, no write leaves the folder through a link, and a
// failed save is undone on the file that was written.
#include <sys/mount.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "catalogue/Catalogo.h"
#include "study/Estudio.h"

namespace {
void Enlazar(const QString& destino, const QString& enlace) {
  ASSERT_EQ(::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(enlace).constData()), 0)
      << std::strerror(errno);
}

void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
  ASSERT_EQ(f.write(datos), datos.size());
}

QByteArray Registros(int n, char c) { return QByteArray(n * LongRegistro, c); }

// The open-failure message for nombre, whatever the description.
void EsperarFallo(const DialogosGuion& d, const QString& nombre) {
  ASSERT_FALSE(d.mensajes.empty());
  const QString t = d.mensajes.back().texto;
  EXPECT_TRUE(t.startsWith(QStringLiteral("Error "))) << t.toStdString();
  EXPECT_TRUE(t.endsWith(QChar(13) + Texto(33) + QStringLiteral("  ") + nombre + QChar(13) + Texto(29)))
      << t.toStdString();
}

// Runs this test again in a child in its own user and mount namespace, bounded in time.
void EnEspacioPropio() {
  if (!HayEspaciosDeUsuario()) GTEST_SKIP() << "user and mount namespaces are not available";
  QTemporaryDir registro;
  const QString salida = registro.filePath(QStringLiteral("salida.txt"));
  const int estado = EsperarHijoHasta(LanzarHijo(salida, {}, true), 60);
  EXPECT_TRUE(estado >= 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
      << (estado < 0 ? "the child hung and was killed\n" : "") << Contenido(salida).toStdString();
}

// A link to a pipe the user may not write to would wait for a writer for ever in an open
// for reading alone: the open must give its message at once. The child runs in a user
// namespace with no user mapped, so that the pipe's owner is a stranger to it.
TEST(Entradas, UnEnlaceAUnaTuberiaNoBloqueaLaSesion) {
  if (EnHijo()) {
    const QString programa = qEnvironmentVariable("ZORVAL_TUBO_CARPETA");
    Programa p(programa);
    ASSERT_TRUE(p.cargado);
    EXPECT_THROW(p.mod->AbrirArchivo(QStringLiteral("tubo.pre")), ProgramaTerminado);
    EsperarFallo(*p.dialogos, QStringLiteral("tubo.pre"));
    EXPECT_FALSE(p.mod->Ranura.Abierta());
    return;
  }
  if (std::system("unshare -U true >/dev/null 2>&1") != 0) GTEST_SKIP() << "user namespaces are not available";
  QTemporaryDir programa, fuera, registro;
  for (const QTemporaryDir* d : {&programa, &fuera}) ::chmod(QFile::encodeName(d->path()).constData(), 0755);
  const QByteArray tubo = QFile::encodeName(fuera.filePath(QStringLiteral("tubo")));
  ASSERT_EQ(::mkfifo(tubo.constData(), 0444), 0);
  ::chmod(tubo.constData(), 0444);
  Enlazar(fuera.filePath(QStringLiteral("tubo")), programa.filePath(QStringLiteral("tubo.pre")));
  const QString salida = registro.filePath(QStringLiteral("salida.txt"));
  const int estado = EsperarHijoHasta(
      LanzarHijoCon({"unshare", "-U"}, salida, {"ZORVAL_TUBO_CARPETA=" + QFile::encodeName(programa.path())}), 30);
  EXPECT_TRUE(estado >= 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
      << (estado < 0 ? "the child hung and was killed\n" : "") << Contenido(salida).toStdString();
}

// Links out of the program folder: a link to a syllabus elsewhere is that syllabus, read and
// added to; a link to any other file is read but never written; a dangling link never makes a
// file where it points.
TEST(Entradas, LasEscriturasNoSalenDeLaCarpetaPorUnEnlace) {
  QTemporaryDir programa, fuera;
  const auto dentro = [&](const char* n) { return programa.filePath(QLatin1String(n)); };
  const auto lejos = [&](const char* n) { return fuera.filePath(QLatin1String(n)); };
  const QByteArray uno = Pregunta("Lejana", "a", "b", "c").ABytes();
  EscribirArchivo(lejos("compartido.pre"), uno);
  EscribirArchivo(lejos("notas.txt"), uno);
  Enlazar(lejos("compartido.pre"), dentro("compartido.pre"));
  Enlazar(lejos("notas.txt"), dentro("notas.pre"));
  Enlazar(lejos("fauna.pre"), dentro("fauna.pre"));  // points at nothing yet

  Programa p(programa.path());
  ASSERT_TRUE(p.cargado);
  QStringList listados;
  Listar(*p.dialogos, listados);
  p.Disparar("MenSes");
  listados.sort();
  EXPECT_EQ(listados, (QStringList{QStringLiteral("compartido.pre"), QStringLiteral("notas.pre")}));

  const struct {
    const char* nombre;
    bool seAnade;
  } casos[] = {{"compartido.pre", true}, {"notas.pre", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    p.Elegir(QLatin1String(c.nombre));
    p.Disparar("MenSes");
    EXPECT_EQ(SinBlancos(Control<CajaTexto>(*p.frm, "TxbPe")->Texto()), QStringLiteral("Lejana"));
    p.frm->CmdSalir_Click();

    p.Elegir(QLatin1String(c.nombre));
    Control<QAction>(*p.frm, "MenAp")->trigger();
    ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
    Teclear(*p.frm, QStringLiteral("Nueva"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    p.dialogos->mensajes.clear();
    Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
    if (c.seAnade) {
      EXPECT_EQ(p.dialogos->mensajes.size(), 1u) << "only the question";
      EXPECT_EQ(Contenido(lejos(c.nombre)), uno + Pregunta("Nueva", "a", "b", "c").ABytes());
    } else {
      EXPECT_EQ(Contenido(lejos("notas.txt")), uno) << "a file that is no syllabus was written";
      EXPECT_EQ(p.dialogos->mensajes.back().texto, Texto(41) + QLatin1Char(' ') + Texto(33));
    }
    p.frm->CmdSalir_Click();
  }

  Nombrar(*p.dialogos, QStringLiteral("fauna"));
  Control<QAction>(*p.frm, "MenCT")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
  EXPECT_THROW(Control<QPushButton>(*p.frm, "CmdGuaPre")->click(), ProgramaTerminado);
  EsperarFallo(*p.dialogos, QStringLiteral("fauna.pre"));
  EXPECT_FALSE(QFileInfo::exists(lejos("fauna.pre"))) << "a file was made through the link";
  EXPECT_EQ(QDir(fuera.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("compartido.pre"), QStringLiteral("notas.txt")}));
}

// A save that fills the drive half-way through its record is undone before the message is
// shown; a file put at that name while the message is open (a restore, a sync tool) is left
// whole.
TEST(Entradas, UnGuardadoFallidoSeDeshaceEnElArchivoQueSeEscribio) {
  if (!EnHijo()) return EnEspacioPropio();
  QTemporaryDir base;
  const QString programa = base.filePath(QStringLiteral("programa"));
  ASSERT_TRUE(QDir().mkpath(programa));
  // Three pages: the syllabus takes one, a filler two, so a second record breaks off.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(programa).constData(), "tmpfs", 0, "size=12k"), 0)
      << std::strerror(errno);
  const QString ruta = QDir(programa).filePath(QStringLiteral("t.pre"));
  const QString relleno = QDir(programa).filePath(QStringLiteral("relleno"));
  EscribirArchivo(ruta, Registros(1, 'a'));
  EscribirArchivo(relleno, QByteArray(8192, 'r'));

  Programa p(programa);
  ASSERT_TRUE(p.cargado);
  qint64 alAvisar = -1;
  const QString fallo = Texto(41) + QLatin1Char(' ') + Texto(33);
  p.plataforma->dialogos = std::make_unique<DialogosAlAvisar>(std::move(p.plataforma->dialogos), [&](const QString& t) {
    if (t != fallo) return;
    alAvisar = QFileInfo(ruta).size();
    // A restore puts another copy of the syllabus in place while the message is open.
    QFile::remove(relleno);
    const QString temporal = QDir(programa).filePath(QStringLiteral("restaurado"));
    EscribirArchivo(temporal, Registros(2, 'c'));
    ASSERT_EQ(::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()), 0);
  });
  p.Elegir(QStringLiteral("t.pre"));
  Control<QAction>(*p.frm, "MenAp")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
  Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
  ASSERT_EQ(p.dialogos->mensajes.back().texto, fallo);
  EXPECT_EQ(alAvisar, LongRegistro) << "the half record was still there when the message showed";
  EXPECT_EQ(Contenido(ruta), Registros(2, 'c')) << "the restored file was cut";
  EXPECT_FALSE(p.mod->Ranura.Abierta());
  EXPECT_EQ(p.frm->ModoActual(), Modo::Edicion);
  p.frm->CmdSalir_Click();
  ::umount2(QFile::encodeName(programa).constData(), MNT_DETACH);
}
}  // namespace
