// SPDX-License-Identifier: GPL-3.0-or-later
// A drive that reports its write error only when the data must reach it (an I/O error, a full
// quota on a stick or a network folder). The child process runs with fsync failing below one
// folder; a kill test cannot show this, since the page cache outlives a killed process.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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

namespace {
// Re-runs the current test in a child whose syncs of files below carpeta fail.
void EnHijoSinSincronia(const QString& carpeta, std::vector<QByteArray> variables) {
  QTemporaryDir registro;
  const QString salida = registro.filePath(QStringLiteral("salida.txt"));
  variables.push_back("LD_PRELOAD=" FALLA_SINCRONIA);
  variables.push_back("ZORVAL_FALLA_SYNC_EN=" + QFile::encodeName(QFileInfo(carpeta).canonicalFilePath()));
  const int estado = EsperarHijo(LanzarHijo(salida, variables));
  const QByteArray hijo = Contenido(salida);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && hijo.contains("[  PASSED  ] 1 test."))
      << hijo.toStdString();
}

// The save is confirmed only once the record is on the disk: otherwise the failure message,
// the file as it was, and the question still on screen to be saved again.
TEST(Sincronia, UnaPreguntaQueNoLlegaAlDiscoNoSeGuarda) {
  if (!EnHijo()) {
    QTemporaryDir carpeta;
    EnHijoSinSincronia(carpeta.path(), {"ZORVAL_CARPETA_SYNC=" + QFile::encodeName(carpeta.path())});
    return;
  }
  const QString carpeta = qEnvironmentVariable("ZORVAL_CARPETA_SYNC");
  const QString ruta = QDir(carpeta).filePath(QStringLiteral("t.pre"));
  EscribirTemario(ruta, 2);
  const QByteArray antes = Contenido(ruta);

  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  p.Elegir(QStringLiteral("t.pre"));
  Control<QAction>(*p.frm, "MenAp")->trigger();
  ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
  Teclear(*p.frm, QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("G"));
  Control<QPushButton>(*p.frm, "CmdGuaPre")->click();

  ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
  EXPECT_EQ(p.dialogos->mensajes[0].texto, QStringLiteral("¿") + Texto(46) + QStringLiteral("?"));
  EXPECT_EQ(p.dialogos->mensajes[1].texto, Texto(41) + QLatin1Char(' ') + Texto(33));
  EXPECT_EQ(p.dialogos->mensajes[1].estilo, Estilo::StopAceptar);
  EXPECT_EQ(Contenido(ruta), antes);
  EXPECT_FALSE(p.mod->Ranura.Abierta());
  EXPECT_EQ(p.frm->ModoActual(), Modo::Edicion);
  EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), QStringLiteral("P"));
}

// A copy that cannot be synced to the diskette is reported and leaves nothing there: no
// renamed empty or partial copy for the user to take away.
TEST(Sincronia, UnaCopiaQueNoLlegaAlDisqueteNoDejaCopia) {
  if (!EnHijo()) {
    QTemporaryDir carpeta, unidad;
    EnHijoSinSincronia(unidad.path(), {"ZORVAL_CARPETA_SYNC=" + QFile::encodeName(carpeta.path()),
                                       "ZORVAL_UNIDAD_A=" + QFile::encodeName(unidad.path())});
    EXPECT_TRUE(
        QDir(unidad.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    return;
  }
  const QString carpeta = qEnvironmentVariable("ZORVAL_CARPETA_SYNC");
  EscribirTemario(QDir(carpeta).filePath(QStringLiteral("historia.pre")), 3);

  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  p.dialogos->entradas.push_back(QStringLiteral("A"));
  Control<QAction>(*p.frm, "MenCopTot")->trigger();

  ASSERT_EQ(p.dialogos->mensajes.size(), 2u);
  EXPECT_EQ(p.dialogos->mensajes[0].texto, Texto(15));
  EXPECT_EQ(p.dialogos->mensajes[1].texto, TextoFalloGeneral());
  EXPECT_EQ(p.dialogos->mensajes[1].estilo, Estilo::StopAceptar);
}
}  // namespace
