// SPDX-License-Identifier: GPL-3.0-or-later
// Races and syncs made to happen on purpose: the child process runs with a preloaded library
// that acts at the moment the program would least expect it.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "store/Autoria.h"
#include "ui/CajaTexto.h"

namespace {
// Re-runs the current test in a child with the library preloaded and these variables set.
void EnHijoConCarreras(std::vector<QByteArray> variables) {
  QTemporaryDir registro;
  const QString salida = registro.filePath(QStringLiteral("salida.txt"));
  variables.push_back("LD_PRELOAD=" CARRERAS);
  const int estado = EsperarHijo(LanzarHijo(salida, variables));
  const QByteArray hijo = Contenido(salida);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && hijo.contains("[  PASSED  ] 1 test."))
      << hijo.toStdString();
}

QByteArray Nativo(const QString& ruta) { return QFile::encodeName(ruta); }

// A save whose sync fails is undone on the file, and the undoing is synced too: otherwise the
// half-saved record could be back after a power cut and count as a question. Also when the
// syllabus had no record before: it is left empty.
TEST(Carreras, LaVueltaAtrasDeUnGuardadoFallidoSeSincroniza) {
  if (!EnHijo()) {
    for (const int registros : {2, 0}) {
      SCOPED_TRACE(registros);
      QTemporaryDir carpeta, registro;
      const QString llamadas = registro.filePath(QStringLiteral("llamadas"));
      EnHijoConCarreras({"ZORVAL_CARPETA_PRUEBA=" + Nativo(carpeta.path()),
                         "ZORVAL_FALLA_UN_SYNC_EN=" + Nativo(QFileInfo(carpeta.path()).canonicalFilePath()),
                         "ZORVAL_REGISTRO=" + Nativo(llamadas), "ZORVAL_REGISTROS=" + QByteArray::number(registros)});
      const QList<QByteArray> lineas = Contenido(llamadas).split('\n');
      const QByteArray del = Contenido(carpeta.filePath(QStringLiteral("inodo")));
      ASSERT_FALSE(del.isEmpty());
      QList<QByteArray> suyas;
      for (const QByteArray& l : lineas)
        if (l.endsWith(' ' + del)) suyas << l.left(l.indexOf(' '));
      ASSERT_GE(suyas.size(), 3) << Contenido(llamadas).toStdString();
      const qsizetype corte = suyas.lastIndexOf("ftruncate");
      ASSERT_GE(corte, 1) << "the failed record was not undone";
      EXPECT_TRUE(suyas.mid(corte + 1).contains("fsync")) << "the undoing was not synced";
    }
    return;
  }
  const QString carpeta = qEnvironmentVariable("ZORVAL_CARPETA_PRUEBA");
  const QString ruta = QDir(carpeta).filePath(QStringLiteral("t.pre"));
  EscribirTemario(ruta, qEnvironmentVariableIntValue("ZORVAL_REGISTROS"));
  const QByteArray antes = Contenido(ruta);
  {
    QFile f(QDir(carpeta).filePath(QStringLiteral("inodo")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    struct stat st {};
    ASSERT_EQ(::stat(Nativo(ruta).constData(), &st), 0);
    f.write(QByteArray::number(static_cast<qulonglong>(st.st_ino)));
  }
  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  p.Elegir(QStringLiteral("t.pre"));
  Control<QAction>(*p.frm, "MenAp")->trigger();
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
  Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
  ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
  EXPECT_EQ(p.dialogos->mensajes[1].texto, Texto(41) + QLatin1Char(' ') + Texto(33));
  EXPECT_EQ(Contenido(ruta), antes);
}

// A link put at the name of a new syllabus between the program's first look and its create
// (another user's, in a shared folder): no file is made where the link leads; the open fails.
TEST(Carreras, UnEnlacePuestoAntesDeCrearNoLlevaElTemarioAOtroSitio) {
  if (!EnHijo()) {
    QTemporaryDir carpeta, fuera;
    const QString destino = fuera.filePath(QStringLiteral("robado.pre"));
    EnHijoConCarreras({"ZORVAL_CARPETA_PRUEBA=" + Nativo(carpeta.path()),
                       "ZORVAL_ENLACE_EN=" + Nativo(QDir(carpeta.path()).filePath(QStringLiteral("Nuevo.pre"))),
                       "ZORVAL_ENLACE_A=" + Nativo(destino)});
    EXPECT_FALSE(QFileInfo::exists(destino)) << "the syllabus was created through the link";
    return;
  }
  const QString carpeta = qEnvironmentVariable("ZORVAL_CARPETA_PRUEBA");
  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  Nombrar(*p.dialogos, QStringLiteral("Nuevo"));
  Control<QAction>(*p.frm, "MenCT")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
  EXPECT_THROW(Control<QPushButton>(*p.frm, "CmdGuaPre")->click(), ProgramaTerminado);
  ASSERT_FALSE(p.dialogos->mensajes.empty());
  EXPECT_TRUE(p.dialogos->mensajes.back().texto.contains(QStringLiteral("Nuevo.pre")));
}
}  // namespace

namespace {
// A copy that replaces an older one waits at its rename, under its hidden name, while a backup
// of another program folder to the same drive clears the drive's left-overs: the waiting copy
// holds its lock, so it is no left-over, and it lands whole.
TEST(Carreras, LaLimpiezaDeOtraCopiaRespetaLaCopiaQueEspera) {
  if (EnHijo()) {
    Programa p(qEnvironmentVariable("ZORVAL_CARPETA_PRUEBA"));
    ASSERT_TRUE(p.cargado);
    p.dialogos->entradas = {QStringLiteral("a")};
    p.Disparar("MenCopTot");
    ASSERT_EQ(p.dialogos->mensajes.size(), 1u) << p.dialogos->mensajes.back().texto.toStdString();
    return;
  }
  QTemporaryDir carpeta, otra, unidad, pausa;
  EscribirTemario(carpeta.filePath(QStringLiteral("t.pre")), 3);
  Escribir(unidad.filePath(QStringLiteral("t.pre")), "copia antigua");
  EscribirTemario(otra.filePath(QStringLiteral("o.pre")), 1);
  const QString salida = pausa.filePath(QStringLiteral("salida.txt"));
  const pid_t hijo = LanzarHijo(
      salida, {"LD_PRELOAD=" CARRERAS, "ZORVAL_PAUSA_RENOMBRE=" + Nativo(pausa.path()),
               "ZORVAL_CARPETA_PRUEBA=" + Nativo(carpeta.path()), "ZORVAL_UNIDAD_A=" + Nativo(unidad.path())});
  ASSERT_GT(hijo, 0);
  for (int i = 0; i < 3000 && !QFile::exists(pausa.filePath(QStringLiteral("en-pausa"))); ++i) ::usleep(10000);
  const bool enPausa = QFile::exists(pausa.filePath(QStringLiteral("en-pausa")));
  if (enPausa) {
    qputenv("ZORVAL_UNIDAD_A", Nativo(unidad.path()));
    Programa q(otra.path());
    q.dialogos->entradas = {QStringLiteral("a")};
    q.Disparar("MenCopTot");
    EXPECT_EQ(q.dialogos->mensajes.size(), 1u);
    qunsetenv("ZORVAL_UNIDAD_A");
  }
  Escribir(pausa.filePath(QStringLiteral("sigue")), "");
  const int estado = EsperarHijoHasta(hijo, 60);
  const std::string texto = Contenido(salida).toStdString();
  ASSERT_TRUE(enPausa) << "the copy never reached its rename\n" << texto;
  EXPECT_TRUE(estado != -1 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << texto;
  EXPECT_NE(texto.find("[  PASSED  ] 1 test."), std::string::npos) << texto;
  EXPECT_EQ(Listado(unidad.path()), (QStringList{"o.pre", "t.pre"}));
  EXPECT_EQ(Contenido(unidad.filePath(QStringLiteral("t.pre"))), Contenido(carpeta.filePath(QStringLiteral("t.pre"))));
}
}  // namespace
