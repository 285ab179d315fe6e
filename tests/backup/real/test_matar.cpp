// SPDX-License-Identifier: GPL-3.0-or-later
// A backup killed at random moments, by a real signal to a real process, onto an ext4 image
// mounted for the test: on a drive that keeps a copy without a name until it is complete (and
// on the drive), nothing but whole copies ever carries a name.
// A copy that replaces an older one takes a hidden name of the backup's own for a moment
// before its rename (no call replaces a file by a nameless one): killed then, that whole copy
// stays under the hidden name until the next backup's clean-up.
#include <signal.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <random>

#include "backup/Copia.h"
#include "backup/real/Espacio.h"
#include "comun/Archivos.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "formato/ArchivoEnCurso.h"

namespace {
// The child: full backups, one after another, until it is killed.
void CopiarSinFin(const QString& carpeta) {
  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  for (;;) {
    p.dialogos->entradas = {QStringLiteral("a")};
    p.Disparar("MenCopTot");
  }
}

void MatarAlAzar(const QString& unidad);

TEST(CopiaMatada, NoDejaEnLaUnidadNadaConNombreQueNoSeaUnaCopiaEntera) {
  if (qEnvironmentVariableIsSet("ZORVAL_CARPETA_COPIAS"))
    return CopiarSinFin(qEnvironmentVariable("ZORVAL_CARPETA_COPIAS"));
  if (EnHijo()) return MatarAlAzar(qEnvironmentVariable("ZORVAL_UNIDAD_A"));
  // A loop device needs the real root: a mount namespace only.
  CorrerEnEspacio(QStringLiteral(R"(mount -t tmpfs -o size=48m tmpfs "$D"
truncate -s 32M "$D/ext4.img"
mkfs.ext4 -q -F "$D/ext4.img"
mkdir "$D/m"
mount -o loop "$D/ext4.img" "$D/m"
rmdir "$D/m/lost+found"
export ZORVAL_UNIDAD_A="$D/m")"),
                  "-m");
}

void MatarAlAzar(const QString& unidad) {
  QTemporaryDir carpeta, registro;
  QStringList nombres;
  for (int t = 0; t < 40; ++t) {
    nombres << QStringLiteral("t%1.pre").arg(t, 2, 10, QLatin1Char('0'));
    EscribirTemario(carpeta.filePath(nombres.back()), 10);
  }
  QSet<QByteArray> enteras;
  for (const QString& n : nombres) enteras.insert(Contenido(carpeta.filePath(n)));
  std::mt19937 azar(std::random_device{}());
  for (int vez = 0; vez < 8; ++vez) {
    SCOPED_TRACE(vez);
    const pid_t hijo = LanzarHijo(
        registro.filePath(QStringLiteral("salida")),
        {"ZORVAL_CARPETA_COPIAS=" + QFile::encodeName(carpeta.path()), "ZORVAL_UNIDAD_A=" + QFile::encodeName(unidad)});
    ASSERT_GT(hijo, 0);
    // Once the child is copying, at a moment of chance within a backup.
    for (int i = 0; i < 400 && QDir(unidad).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); ++i)
      ::usleep(10000);
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(azar));
    ::kill(hijo, SIGKILL);
    EsperarHijo(hijo);
    const QStringList vistos = Listado(unidad);
    ASSERT_FALSE(vistos.isEmpty()) << Contenido(registro.filePath(QStringLiteral("salida"))).toStdString();
    for (const QString& n : vistos) {
      if (ArchivoEnCurso::EsResto(QFile::encodeName(n), ArchivoEnCurso::Restos::PorCerrojo)) {
        EXPECT_TRUE(enteras.contains(Contenido(QDir(unidad).filePath(n)))) << "not a whole copy: " << n.toStdString();
        continue;
      }
      ASSERT_TRUE(nombres.contains(n)) << n.toStdString();
      EXPECT_EQ(Contenido(QDir(unidad).filePath(n)), Contenido(carpeta.filePath(n))) << n.toStdString();
    }
  }
  // The next backup leaves only the copies.
  qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad));
  {
    Programa p(carpeta.path());
    ASSERT_TRUE(p.cargado);
    p.dialogos->entradas = {QStringLiteral("a")};
    p.Disparar("MenCopTot");
    EXPECT_EQ(p.dialogos->mensajes.size(), 1u);
  }
  qunsetenv("ZORVAL_UNIDAD_A");
  EXPECT_EQ(Listado(unidad), nombres);
}
}  // namespace
