// SPDX-License-Identifier: GPL-3.0-or-later
// How the real program ends, seen from the process that started it (a launcher, a script):
// the exit status, and what it made durable on the way.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "app/PlataformaReal.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "catalogue/Catalogo.h"

namespace {
// The child: the real platform's way of ending, scripted dialogs, the program over carpeta.
void Hijo(const QString& carpeta, const QString& accion) {
  auto p = CrearPlataformaReal(std::make_unique<DialogosGuion>());
  p->sonido = std::make_unique<SonidoRegistro>();
  p->ayuda = std::make_unique<VisorAyudaRegistro>();
  p->impresora = std::make_unique<ImpresoraRegistro>();
  p->carpetaPrograma = carpeta;
  p->hayOtraCopia = nullptr;
  Temarios mod(*p);
  FrmPr frm(mod, *p);
  ASSERT_TRUE(frm.Form_Load());
  if (accion == "salir") Control<QAction>(frm, "MenS")->trigger();
  if (accion == "esc") QTest::keyClick(Control<QPushButton>(frm, "CmdHlp"), Qt::Key_Escape);
  if (accion == "cerrar") frm.close();
  if (accion == "falta") mod.ComprobarArchivo(QStringLiteral("ido.pre"));
  if (accion == "abrir") {
    ASSERT_TRUE(QDir(carpeta).mkdir(QStringLiteral("carpeta.pre")));
    mod.AbrirArchivo(QStringLiteral("carpeta.pre"));
  }
  if (accion == "guardar") {
    auto* d = static_cast<DialogosGuion*>(p->dialogos.get());
    Nombrar(*d, QStringLiteral("Nuevo"));
    Control<QAction>(frm, "MenCT")->trigger();
    Teclear(frm, QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    Control<QPushButton>(frm, "CmdGuaPre")->click();
    Control<QAction>(frm, "MenS")->trigger();
  }
  ADD_FAILURE() << "the program did not end";
}

TEST(Salida, TrasUnMensajeFatalElEstadoNoEsCero) {
  if (EnHijo())
    return Hijo(qEnvironmentVariable("ZORVAL_SALIDA_CARPETA"), qEnvironmentVariable("ZORVAL_SALIDA_ACCION"));
  const struct {
    const char* accion;
    bool exito;
  } casos[] = {{"salir", true}, {"esc", true}, {"cerrar", true}, {"falta", false}, {"abrir", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.accion);
    QTemporaryDir carpeta;
    const QString salida = carpeta.filePath(QStringLiteral("salida.txt"));
    const pid_t hijo = LanzarHijo(salida, {"ZORVAL_SALIDA_CARPETA=" + QFile::encodeName(carpeta.path()),
                                           QByteArray("ZORVAL_SALIDA_ACCION=") + c.accion});
    const int estado = EsperarHijoHasta(hijo, 60);
    ASSERT_TRUE(estado >= 0 && WIFEXITED(estado)) << Contenido(salida).toStdString();
    if (c.exito) {
      EXPECT_EQ(WEXITSTATUS(estado), 0) << Contenido(salida).toStdString();
    } else {
      EXPECT_NE(WEXITSTATUS(estado), 0) << Contenido(salida).toStdString();
    }
  }
}

// The first save of a new syllabus syncs the folder too, after the file is created, so that
// the file's name survives a power cut with its first confirmed record. Watched with strace.
TEST(Salida, ElPrimerGuardadoDeUnTemarioNuevoSincronizaLaCarpeta) {
  if (EnHijo())
    return Hijo(qEnvironmentVariable("ZORVAL_SALIDA_CARPETA"), qEnvironmentVariable("ZORVAL_SALIDA_ACCION"));
  QTemporaryDir base;
  const QString carpeta = base.filePath(QStringLiteral("programa"));
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QString traza = base.filePath(QStringLiteral("traza.txt"));
  const QString salida = base.filePath(QStringLiteral("salida.txt"));
  const pid_t pid =
      LanzarHijoCon({"strace", "-f", "-qq", "-e", "trace=openat,fsync,fdatasync", "-o", QFile::encodeName(traza)},
                    salida, {"ZORVAL_SALIDA_CARPETA=" + QFile::encodeName(carpeta), "ZORVAL_SALIDA_ACCION=guardar"});
  ASSERT_GT(pid, 0) << "strace cannot be started";
  const int estado = EsperarHijoHasta(pid, 60);
  ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << Contenido(salida).toStdString();
  ASSERT_EQ(Contenido(QDir(carpeta).filePath(QStringLiteral("Nuevo.pre"))).size(), LongRegistro);

  // The file is created, its record synced, then the folder opened and synced.
  const QString texto = QString::fromUtf8(Contenido(traza));
  const QString archivo = QRegularExpression::escape(QDir(carpeta).filePath(QStringLiteral("Nuevo.pre")));
  const QString dir = QRegularExpression::escape(carpeta);
  const QRegularExpression creado(QStringLiteral("openat\\([^\"]*\"%1\", [^)]*O_CREAT[^)]*\\) = (\\d+)").arg(archivo));
  const auto mc = creado.match(texto);
  ASSERT_TRUE(mc.hasMatch()) << texto.toStdString();
  // The folder's own open, then at once its sync.
  const QRegularExpression carpetaSincronizada(
      QStringLiteral("openat\\([^\"]*\"%1/?\", [^)]*O_DIRECTORY[^)]*\\) = (\\d+)\n\\d+ +fsync\\(\\1\\) += 0").arg(dir));
  const bool sincronizada = carpetaSincronizada.match(texto, mc.capturedEnd()).hasMatch();
  EXPECT_TRUE(sincronizada) << texto.toStdString();
}
}  // namespace
