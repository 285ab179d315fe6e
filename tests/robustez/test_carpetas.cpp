// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder itself: read-only, or with accented letters and blanks in its path.
#include <sys/mount.h>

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
#include "backup/Copia.h"
#include "catalogue/Catalogo.h"
#include "print/Impresion.h"
#include "study/Estudio.h"

namespace {
// Session, printout and backup of t.pre (two questions) in the program p; all must work.
void Contenido(Programa& p, const QString& unidad) {
  p.Elegir(QStringLiteral("t.pre"));
  p.Disparar("MenSes");
  int preguntas = 0;
  while (p.frm->ModoActual() == Modo::Preguntas && preguntas < 5) {
    ++preguntas;
    EXPECT_EQ(SinBlancos(Control<CajaTexto>(*p.frm, "TxbPe")->Texto()), QStringLiteral("Pregunta %1").arg(preguntas));
    p.Contestar(true);
  }
  EXPECT_EQ(preguntas, 2);
  p.Elegir(QStringLiteral("t.pre"));
  p.Disparar("MenImp");
  EXPECT_EQ(p.impresora->lineas.size(), 10u);
  qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad));
  p.dialogos->entradas.push_back(QStringLiteral("A"));
  p.Disparar("MenCopTot");
  qunsetenv("ZORVAL_UNIDAD_A");
  EXPECT_EQ(Contenido(QDir(unidad).filePath(QStringLiteral("t.pre"))),
            Contenido(QDir(p.mod->RutaApl).filePath(QStringLiteral("t.pre"))));
}

TEST(Carpetas, UnaRutaConAcentosYBlancosFuncionaEnTodo) {
  QTemporaryDir base;
  const QString carpeta = base.filePath(QStringLiteral(" Mis temarios de Ñandú y acentuación "));
  ASSERT_TRUE(QDir().mkpath(carpeta));
  EscribirTemario(QDir(carpeta).filePath(QStringLiteral("t.pre")), 2);
  QTemporaryDir unidad;
  {
    Programa p(carpeta, true);
    ASSERT_TRUE(p.cargado);
    EXPECT_EQ(p.mod->RutaApl, carpeta + QLatin1Char('/'));
    Contenido(p, unidad.path());
    // A new syllabus is made in that folder.
    Nombrar(*p.dialogos, QStringLiteral("Fauna"));
    Control<QAction>(*p.frm, "MenCT")->trigger();
    Teclear(*p.frm, QStringLiteral("¿Ñu?"), QStringLiteral("Sí"), QStringLiteral("No"), QStringLiteral("Quizá"));
    Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
    EXPECT_EQ(Contenido(QDir(carpeta).filePath(QStringLiteral("Fauna.pre"))).left(6), QByteArray("\xbf\xd1u?  "));
    // The single-copy lock holds in that folder too.
    Programa segunda(carpeta, true);
    EXPECT_FALSE(segunda.cargado);
    EXPECT_EQ(segunda.dialogos->mensajes.back().texto, Texto(35));
  }
  Programa despues(carpeta, true);
  EXPECT_TRUE(despues.cargado) << "the lock goes with the copy that held it";
}

// A program folder on a read-only file system: everything that only reads works; the first
// save of a new syllabus cannot create its file, says so, and ends the program.
TEST(Carpetas, UnaCarpetaDeSoloLecturaSeLeeYNoSeEscribe) {
  QTemporaryDir carpeta;
  if (!EnHijo()) {
    if (!HayEspaciosDeUsuario()) GTEST_SKIP() << "user and mount namespaces are not available";
    const QString salida = carpeta.filePath(QStringLiteral("salida.txt"));
    const int estado =
        EsperarHijo(LanzarHijo(salida, {"ZORVAL_CARPETA_RO=" + QFile::encodeName(carpeta.path())}, true));
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << Contenido(salida).toStdString();
    return;
  }
  // In the child's own namespace: a tmpfs over the folder, filled, then made read-only.
  const QByteArray ruta = qgetenv("ZORVAL_CARPETA_RO") + "/programa";
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(ruta)));
  ASSERT_EQ(::mount("tmpfs", ruta.constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
  EscribirTemario(QFile::decodeName(ruta) + QStringLiteral("/t.pre"), 2);
  ASSERT_EQ(::mount(nullptr, ruta.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  const QByteArray antes = Contenido(QFile::decodeName(ruta) + QStringLiteral("/t.pre"));

  QTemporaryDir unidad;
  Programa p(QFile::decodeName(ruta), true);
  ASSERT_TRUE(p.cargado) << "the lock lives elsewhere when the folder cannot hold it";
  Contenido(p, unidad.path());

  Nombrar(*p.dialogos, QStringLiteral("Nuevo"));
  Control<QAction>(*p.frm, "MenCT")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
  EXPECT_THROW(Control<QPushButton>(*p.frm, "CmdGuaPre")->click(), ProgramaTerminado);
  const QString texto = p.dialogos->mensajes.back().texto;
  EXPECT_TRUE(texto.startsWith(QStringLiteral("Error "))) << texto.toStdString();
  EXPECT_TRUE(texto.endsWith(QChar(13) + Texto(33) + QStringLiteral("  Nuevo.pre") + QChar(13) + Texto(29)))
      << texto.toStdString();
  EXPECT_EQ(QDir(QFile::decodeName(ruta)).entryList(QDir::Files), QStringList{QStringLiteral("t.pre")});
  EXPECT_EQ(Contenido(QFile::decodeName(ruta) + QStringLiteral("/t.pre")), antes);
  ::umount2(ruta.constData(), MNT_DETACH);
}
}  // namespace
