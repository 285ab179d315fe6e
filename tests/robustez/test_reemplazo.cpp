// A syllabus replaced or removed by another process while a save waits at its question: the
// record went into a file that no name leads to any more, so the save has failed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "ui/CajaTexto.h"

namespace {
// Each case swaps the file from inside the dialog callback, after the save has asked its question
// and before it gets its answer. The first press must then fail, and a second press must succeed.
TEST(Reemplazo, UnaPreguntaGuardadaEnUnArchivoSustituidoNoSeDaPorGuardada) {
  const QString pregunta = QStringLiteral("¿") + Texto(46) + QStringLiteral("?");
  const QString fallo = Texto(41) + QLatin1Char(' ') + Texto(33);
  const struct {
    const char* caso;
    // An ASSERT that fails in here leaves only the lambda: the failure is recorded, but the save
    // and the checks below still run.
    std::function<void(const QString& carpeta, const QString& ruta)> hacer;
  } casos[] = {
      {"importado encima con zorval-temario",
       [](const QString& carpeta, const QString& ruta) {
         const QString csv = QDir(carpeta).filePath(QStringLiteral("dos.csv"));
         QFile f(csv);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // Two rows, against the single record the syllabus starts with, so the imported file can
         // be told from the replaced one.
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
    // The wrapper takes over the scripted dialogs, and their messages are still read through
    // p.dialogos below.
    p.plataforma->dialogos = std::make_unique<DialogosAlAvisar>(std::move(p.plataforma->dialogos), [&](const QString& t) {
      // The second press asks the same question, so without hecho the file would be replaced or
      // removed again.
      if (t != pregunta || hecho) return;
      hecho = true;
      c.hacer(carpeta.path(), ruta);
      existia = QFile::exists(ruta);
      // Taken after the change, so the later checks compare with the new file and not with the one
      // first opened.
      alPreguntar = Contenido(ruta);
    });
    p.Elegir(QStringLiteral("Test.pre"));
    Control<QAction>(*p.frm, "MenAp")->trigger();
    ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
    Teclear(*p.frm, QStringLiteral("Escrita"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
    Control<QPushButton>(*p.frm, "CmdGuaPre")->click();

    // The question and then the failure; it must stop here if not, since mensajes[1] is read next.
    ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
    EXPECT_EQ(p.dialogos->mensajes[1].texto, fallo);
    EXPECT_EQ(p.dialogos->mensajes[1].estilo, Estilo::StopAceptar);
    EXPECT_EQ(Contenido(ruta), alPreguntar) << "the file now at the name was written";
    EXPECT_FALSE(p.mod->Ranura.Abierta());
    EXPECT_EQ(p.frm->ModoActual(), Modo::Edicion);
    // The text stays after the failure, so the second press needs no retyping.
    EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QStringLiteral("Escrita"));

    // Pressed again, the question goes into the file that is there now.
    Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
    // With the question as the last message, no failure followed it this time.
    EXPECT_EQ(p.dialogos->mensajes.back().texto, pregunta);
    // A removed file is made anew, with only this question.
    const QByteArray antes = existia ? alPreguntar : QByteArray();
    const QByteArray ahora = Contenido(ruta);
    // One record more than before: after the removal, 0 bytes grow to LongRegistro.
    ASSERT_EQ(ahora.size(), antes.size() + LongRegistro);
    EXPECT_TRUE(ahora.startsWith(antes));
    EXPECT_TRUE(ahora.mid(antes.size()).startsWith("Escrita "));
    // An emptied box marks the confirmed save, unlike the failed one above.
    EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QString());
    p.frm->CmdSalir_Click();
  }
}
}  // namespace
