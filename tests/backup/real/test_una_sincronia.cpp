// SPDX-License-Identifier: GPL-3.0-or-later
// What a full backup asks of the drive, seen by strace in a real process: every copy is
// written before one sync of the whole drive, the copies take their names only after it, and
// one sync of the drive's folder ends it. No copy is synced on its own.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "backup/real/Espacio.h"
#include "comun/Banco.h"

namespace {
constexpr int kTemarios = 20;

void CopiarUnaVez(const QString& carpeta) {
  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  p.dialogos->entradas = {QStringLiteral("a")};
  p.Disparar("MenCopTot");
  EXPECT_EQ(p.dialogos->mensajes.size(), 1u);
}

TEST(UnaSincronia, LasCopiasSeNombranTrasUnaSolaSincroniaDeLaUnidad) {
  if (qEnvironmentVariableIsSet("ZORVAL_CARPETA_COPIAS"))
    return CopiarUnaVez(qEnvironmentVariable("ZORVAL_CARPETA_COPIAS"));
  if (!EnHijo())
    return CorrerEnEspacio(QStringLiteral(R"(mount -t tmpfs -o size=8m tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")"));
  const QString unidad = qEnvironmentVariable("ZORVAL_UNIDAD_A");
  QTemporaryDir carpeta, registro;
  for (int t = 0; t < kTemarios; ++t) {
    const QString n = QStringLiteral("t%1.pre").arg(t, 2, 10, QLatin1Char('0'));
    EscribirTemario(carpeta.filePath(n), 1);
    if (t % 2) Escribir(QDir(unidad).filePath(n), "copia antigua");  // replaced: a hidden name, then a rename
  }
  const QString traza = registro.filePath(QStringLiteral("traza"));
  const pid_t hijo = LanzarHijoCon({"strace", "-f", "-qq", "-y", "-o", QFile::encodeName(traza), "-e",
                                    "trace=fsync,fdatasync,syncfs,sync,link,linkat,rename,renameat,renameat2"},
                                   registro.filePath(QStringLiteral("salida")),
                                   // The leak check cannot run under ptrace: it fails the child.
                                   {"ZORVAL_CARPETA_COPIAS=" + QFile::encodeName(carpeta.path()),
                                    "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":detect_leaks=0"});
  ASSERT_GT(hijo, 0);
  const int estado = EsperarHijoHasta(hijo, 60);
  ASSERT_TRUE(estado != -1 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
      << Contenido(registro.filePath(QStringLiteral("salida"))).toStdString();

  // The calls on the drive, in order: S the sync of the drive, F a sync of its folder, f a
  // sync of a file on it, N a copy taking its name.
  const QString enUnidad = QLatin1Char('<') + unidad;
  QString orden;
  for (const QString& linea : QString::fromUtf8(Contenido(traza)).split(QLatin1Char('\n'))) {
    if (!linea.contains(enUnidad) || linea.contains(QLatin1String("= -1"))) continue;
    if (linea.contains(QRegularExpression("\\bsyncfs\\("))) orden += 'S';
    else if (linea.contains(
                 QRegularExpression("\\bf(data)?sync\\(\\d+<" + QRegularExpression::escape(unidad) + ">\\)")))
      orden += 'F';
    else if (linea.contains(QRegularExpression("\\bf(data)?sync\\("))) orden += 'f';
    else if (linea.contains(QRegularExpression("\"t\\d\\d\\.pre\""))) orden += 'N';
  }
  EXPECT_EQ(orden, QStringLiteral("S") + QString(kTemarios, QLatin1Char('N')) + QStringLiteral("F"))
      << Contenido(traza).toStdString();
  for (int t = 0; t < kTemarios; ++t) {
    const QString n = QStringLiteral("t%1.pre").arg(t, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(Contenido(QDir(unidad).filePath(n)), Contenido(carpeta.filePath(n))) << n.toStdString();
  }
}
}  // namespace
