// SPDX-License-Identifier: GPL-3.0-or-later
// A syllabus replaced or removed by another process while a save waits at its question: the
// record went into a file that no name leads to any more, so the save has failed.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "ui/CajaTexto.h"

namespace {
// Test.pre chosen for adding, a question typed and saved.
void GuardarEscrita(Programa& p) {
  p.Elegir(QStringLiteral("Test.pre"));
  Control<QAction>(*p.frm, "MenAp")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("Escrita"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
  Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
}

TEST(Reemplazo, UnaPreguntaGuardadaEnUnArchivoSustituidoNoSeDaPorGuardada) {
  const QString pregunta = QStringLiteral("¿") + Texto(46) + QStringLiteral("?");
  const QString fallo = Texto(41) + QLatin1Char(' ') + Texto(33);
  const struct {
    const char* caso;
    std::function<void(const QString& carpeta, const QString& ruta)> hacer;
  } casos[] = {
      {"importado encima con zorval-temario",
       [](const QString& carpeta, const QString& ruta) {
         const QString csv = QDir(carpeta).filePath(QStringLiteral("dos.csv"));
         QFile f(csv);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("Uno,C,F1,F2\nDos,C,F1,F2\n");
         f.close();
         QProcess herramienta;
         herramienta.start(QStringLiteral(ZORVAL_TEMARIO),
                           {QStringLiteral("importar"), QStringLiteral("--reemplazar"), csv, ruta});
         ASSERT_TRUE(herramienta.waitForFinished(30000));
         ASSERT_EQ(herramienta.exitCode(), 0) << herramienta.readAllStandardError().toStdString();
         QFile::remove(csv);
       }},
      {"borrado", [](const QString&, const QString& ruta) { ASSERT_TRUE(QFile::remove(ruta)); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("Test.pre"));
    EscribirTemario(ruta, 1);
    Programa p(carpeta.path());
    ASSERT_TRUE(p.cargado);
    QByteArray alPreguntar;
    bool hecho = false, existia = false;
    p.plataforma->dialogos =
        std::make_unique<DialogosAlAvisar>(std::move(p.plataforma->dialogos), [&](const QString& t) {
          if (t != pregunta || hecho) return;
          hecho = true;
          c.hacer(carpeta.path(), ruta);
          existia = QFile::exists(ruta);
          alPreguntar = Contenido(ruta);
        });
    GuardarEscrita(p);

    ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
    EXPECT_EQ(p.dialogos->mensajes[1].texto, fallo);
    EXPECT_EQ(p.dialogos->mensajes[1].estilo, Estilo::StopAceptar);
    EXPECT_EQ(Contenido(ruta), alPreguntar) << "the file now at the name was written";
    EXPECT_FALSE(p.mod->Ranura.Abierta());
    EXPECT_EQ(p.frm->ModoActual(), Modo::Edicion);
    EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QStringLiteral("Escrita"));

    // Pressed again, the question goes into the file that is there now.
    Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
    EXPECT_EQ(p.dialogos->mensajes.back().texto, pregunta);
    // A removed file is made anew, with only this question.
    const QByteArray antes = existia ? alPreguntar : QByteArray();
    const QByteArray ahora = Contenido(ruta);
    ASSERT_EQ(ahora.size(), antes.size() + LongRegistro);
    EXPECT_TRUE(ahora.startsWith(antes));
    EXPECT_TRUE(ahora.mid(antes.size()).startsWith("Escrita "));
    EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QString());
    p.frm->CmdSalir_Click();
  }
}
}  // namespace

namespace {
// The syllabus is a link to a file on one memory drive; while the save asks its question, the
// link is turned to a file on another drive with the same inode number (each fresh drive
// numbers its files from the same start). Another file system, another file: the save failed.
TEST(Reemplazo, ElMismoInodoEnOtraUnidadEsOtroArchivo) {
  if (!EnHijo()) {
    QTemporaryDir registro;
    const QString salida = registro.filePath(QStringLiteral("salida"));
    const int estado = EsperarHijo(LanzarHijo(salida, {}, true));
    const std::string texto = Contenido(salida).toStdString();
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << texto;
    EXPECT_NE(texto.find("[  PASSED  ] 1 test."), std::string::npos) << texto;
    return;
  }
  QTemporaryDir carpeta, unidades;
  const QString a = unidades.filePath(QStringLiteral("a")), b = unidades.filePath(QStringLiteral("b"));
  ASSERT_TRUE(QDir().mkdir(a) && QDir().mkdir(b));
  // Unmounted before the folders go, also when the test fails half-way.
  struct Desmontar {
    QString a, b;
    ~Desmontar() {
      [[maybe_unused]] const int r =
          std::system(QStringLiteral("umount '%1' '%2' 2>/dev/null").arg(a, b).toUtf8().constData());
    }
  } desmontar{a, b};
  ASSERT_EQ(
      std::system(
          QStringLiteral("mount -t tmpfs tmpfs '%1' && mount -t tmpfs tmpfs '%2'").arg(a, b).toUtf8().constData()),
      0);
  const QString enA = QDir(a).filePath(QStringLiteral("t.pre")), enB = QDir(b).filePath(QStringLiteral("t.pre"));
  EscribirTemario(enA, 1);
  EscribirTemario(enB, 1);
  struct stat sa {
  }, sb{};
  ASSERT_EQ(::stat(QFile::encodeName(enA).constData(), &sa), 0);
  ASSERT_EQ(::stat(QFile::encodeName(enB).constData(), &sb), 0);
  ASSERT_EQ(sa.st_ino, sb.st_ino) << "the two drives numbered their first files apart";
  ASSERT_NE(sa.st_dev, sb.st_dev);
  const QString ruta = carpeta.filePath(QStringLiteral("Test.pre"));
  ASSERT_TRUE(QFile::link(enA, ruta));

  Programa p(carpeta.path());
  ASSERT_TRUE(p.cargado);
  const QString pregunta = QStringLiteral("¿") + Texto(46) + QStringLiteral("?");
  p.plataforma->dialogos = std::make_unique<DialogosAlAvisar>(std::move(p.plataforma->dialogos), [&](const QString& t) {
    if (t != pregunta) return;
    ASSERT_TRUE(QFile::remove(ruta) && QFile::link(enB, ruta));
  });
  GuardarEscrita(p);
  ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
  EXPECT_EQ(p.dialogos->mensajes[1].texto, Texto(41) + QLatin1Char(' ') + Texto(33));
  EXPECT_EQ(Contenido(enB).size(), LongRegistro) << "the file now at the name was written";
  EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QStringLiteral("Escrita"));
  p.frm->CmdSalir_Click();
}
}  // namespace
