// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and deleting against real failures: a full disk, a read-only file system, a kill.
// Each case runs again in a child process, some in their own user and mount namespace,
// where a small tmpfs is mounted over the program folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMenu>
#include <cstdlib>
#include <cstring>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "ui/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "platform/Dialogos.h"

// The tests make saves and deletes fail through the kernel and then check the message, the file's
// bytes and the state of the form. In the parent, a test only starts itself again through
// EjecutarEnHijo and judges the child's wait status; in the child, EnHijo lets the body run.
// Mounting comes first in the child, then the syllabus is created, and only then is the mount made
// read-only or enlarged.
extern char** environ;

namespace {
// Environment variable that carries the parent's folder to the child, so that both can work on the
// same file.
constexpr const char* kCarpeta = "ZORVAL_AUTORIA_CARPETA";

struct FinHijo {
  // The -1 stays when the child could not be started. On Linux it satisfies neither WIFEXITED nor
  // WIFSIGNALED, so the parent's checks fail as they should.
  int estado = -1;  // from waitpid
  QByteArray salida;
};

// Runs the current test in a child process (under "unshare -rm" when espacioPropio) and waits.
FinHijo EjecutarEnHijo(bool espacioPropio, const QString& carpetaPadre) {
  const QString registro = carpetaPadre + QStringLiteral("/salida-hijo.txt");
  // Removed beforehand so that output from an earlier run is not taken for this child's.
  QFile::remove(registro);
  FinHijo fin;
  const pid_t pid = LanzarHijo(registro, {QByteArray(kCarpeta) + "=" + carpetaPadre.toLocal8Bit()}, espacioPropio);
  if (pid < 0) return fin;
  fin.estado = EsperarHijo(pid);
  fin.salida = Contenido(registro);
  QFile::remove(registro);
  return fin;
}

bool HayEspaciosDeUsuario() {
  // Tries the same flags the child will need. A missing tool and a refused namespace both give a
  // non-zero result, and the test is then skipped.
  const int r = std::system("unshare -rm true >/dev/null 2>&1");
  return r == 0;
}

// A macro, because the skip and the return must leave the test body itself. It has to be the first
// statement: the parent stops here, and only the child goes on to mount.
#define EN_HIJO_EN_ESPACIO_PROPIO() \
  if (!EnHijo()) { \
    if (!HayEspaciosDeUsuario()) GTEST_SKIP() << "user and mount namespaces are not available"; \
    const FinHijo fin = EjecutarEnHijo(true, carpeta.path()); \
    EXPECT_TRUE(WIFEXITED(fin.estado) && WEXITSTATUS(fin.estado) == 0) << fin.salida.toStdString(); \
    return; \
  }

class FallosAutoria : public Banco {
 protected:
  // A tmpfs of this size over the program folder, for the child's namespace only.
  void MontarTmpfs(const char* tamano) {
    const QByteArray ruta = carpeta.path().toLocal8Bit();
    const QByteArray opciones = QByteArray("size=") + tamano;
    ASSERT_EQ(::mount("tmpfs", ruta.constData(), "tmpfs", 0, opciones.constData()), 0) << strerror(errno);
    // Reached only after a successful mount, since a failed ASSERT leaves the function; TearDown
    // then has nothing to unmount.
    montado_ = true;
  }
  // MS_REMOUNT changes the existing mount and keeps its files, so MontarTmpfs must have run
  // before. Source and type are ignored in a remount and can be null.
  void Remontar(const char* opciones, unsigned long banderas = 0) {
    const QByteArray ruta = carpeta.path().toLocal8Bit();
    ASSERT_EQ(::mount(nullptr, ruta.constData(), nullptr, MS_REMOUNT | banderas, opciones), 0) << strerror(errno);
  }
  void TearDown() override {
    // Runs before the fixture is destroyed, so the folder is no longer a mount point by then.
    // MNT_DETACH succeeds even if a file there is still open.
    if (montado_) ::umount2(carpeta.path().toLocal8Bit().constData(), MNT_DETACH);
  }

  void Escribir(const QString& texto) { Teclear(*frm, texto, texto, texto, texto); }
  void Anadir(const QString& nombre) {
    Elegir(nombre);
    Disparar("MenAp");
    ASSERT_EQ(frm->ModoActual(), Modo::Edicion);
  }
  // Expects "No cabe" to have been entered through Escribir. After a failed save the user must be
  // able to try again: the slot is closed, the form stays in edit mode and the text is still in
  // the boxes.
  void EsperarFalloAlGuardar(const QString& nombre, const QByteArray& antes) {
    ASSERT_FALSE(dialogos->mensajes.empty());
    EXPECT_EQ(UltimoMensaje().texto, Texto(41) + QLatin1Char(' ') + Texto(33));
    EXPECT_EQ(UltimoMensaje().estilo, 16);
    EXPECT_FALSE(mod->Ranura.Abierta());
    EXPECT_EQ(Leer(nombre), antes) << "earlier records unchanged";
    EXPECT_EQ(frm->ModoActual(), Modo::Edicion);
    EXPECT_FALSE(Control<QMenu>(*frm, "MenArc")->menuAction()->isEnabled());
    EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), QStringLiteral("No cabe"));
    EXPECT_EQ(TxbRe(*frm)[2]->toPlainText(), QStringLiteral("No cabe"));
  }

  bool montado_ = false;
};

TEST_F(FallosAutoria, GuardarEnUnDiscoLlenoConservaLaPreguntaYElArchivo) {
  EN_HIJO_EN_ESPACIO_PROPIO();
  MontarTmpfs("8k");  // two pages: three records fit, a fourth does not
  CrearTemario(QStringLiteral("bio.pre"), 3);
  const QByteArray antes = Leer(QStringLiteral("bio.pre"));
  Anadir(QStringLiteral("bio.pre"));
  Escribir(QStringLiteral("No cabe"));
  // The second attempt shows that the first left neither an open slot nor part of a record behind.
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    Control<QPushButton>(*frm, "CmdGuaPre")->click();
    EsperarFalloAlGuardar(QStringLiteral("bio.pre"), antes);
  }
  // With room again the same question is saved once, behind the three.
  Remontar("size=64k");
  dialogos->mensajes.clear();
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  EXPECT_EQ(dialogos->mensajes.size(), 1u);
  // The old bytes plus exactly one record: the two failed attempts must not have queued copies of
  // their own.
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")), antes + Pregunta("No cabe", "No cabe", "No cabe", "No cabe").ABytes());
  EXPECT_TRUE(Control<CajaTexto>(*frm, "TxbPe")->toPlainText().isEmpty());
}

TEST_F(FallosAutoria, GuardarEnUnArchivoDeSoloLecturaFallaConSuMensaje) {
  EN_HIJO_EN_ESPACIO_PROPIO();
  MontarTmpfs("64k");
  CrearTemario(QStringLiteral("bio.pre"), 2);
  const QByteArray antes = Leer(QStringLiteral("bio.pre"));
  Remontar(nullptr, MS_RDONLY);
  // Choosing the file and entering edit mode still work on the read-only mount, so the failure
  // comes from the save itself.
  Anadir(QStringLiteral("bio.pre"));
  Escribir(QStringLiteral("No cabe"));
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  EsperarFalloAlGuardar(QStringLiteral("bio.pre"), antes);
}

TEST_F(FallosAutoria, EliminarEnUnaCarpetaDeSoloLecturaConservaElArchivo) {
  EN_HIJO_EN_ESPACIO_PROPIO();
  MontarTmpfs("64k");
  CrearTemario(QStringLiteral("bio.pre"), 2);
  Remontar(nullptr, MS_RDONLY);
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenEli");
  ASSERT_EQ(dialogos->mensajes.size(), 2u);
  EXPECT_EQ(dialogos->mensajes[0].estilo, 33);
  EXPECT_EQ(dialogos->mensajes[1].texto,
            QStringLiteral("Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté "
                           "protegido o que archivo esté en uso.,otra causa puede ser que anteriormente intentó "
                           "imprimir y se produjo un error(Si es ésto último cierre programas, reinicie windows y "
                           "reincida.)"));
  EXPECT_EQ(dialogos->mensajes[1].estilo, 16);
  EXPECT_TRUE(QFile::exists(Ruta(QStringLiteral("bio.pre"))));
  // Unlike a failed save, a failed delete has no text to keep, and the form goes back to rest with
  // its menu enabled.
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
  EXPECT_TRUE(Control<QMenu>(*frm, "MenArc")->menuAction()->isEnabled());
}

// A confirmed save is in the file when the program is killed right after it.
TEST_F(FallosAutoria, UnaPreguntaGuardadaSobreviveAMatarElPrograma) {
  // The macro does not fit here: no mount is needed, and the expected end is a signal, not exit
  // code 0.
  if (EnHijo()) {
    // The child must write into the parent's folder, where the parent looks for Vida.pre
    // afterwards.
    mod->RutaApl = qEnvironmentVariable(kCarpeta) + QLatin1Char('/');
    Nombrar(*dialogos, QStringLiteral("Vida"));
    Disparar("MenCT");
    Escribir(QStringLiteral("Célula"));
    // SIGKILL follows at once and cannot be caught, so no destructor or buffer flush can finish
    // the save later.
    Control<QPushButton>(*frm, "CmdGuaPre")->click();
    ::raise(SIGKILL);
    return;
  }
  const FinHijo fin = EjecutarEnHijo(false, carpeta.path());
  ASSERT_TRUE(WIFSIGNALED(fin.estado) && WTERMSIG(fin.estado) == SIGKILL) << fin.salida.toStdString();
  EXPECT_EQ(Leer(QStringLiteral("Vida.pre")), Pregunta("Célula", "Célula", "Célula", "Célula").ABytes());
}
}  // namespace
