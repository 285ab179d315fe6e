// SPDX-License-Identifier: GPL-3.0-or-later
// Two program folders backed up to one drive at the same moment, by two real processes:
// neither backup loses a copy to the other's clean-up, on a drive that keeps copies without
// a name until they are complete (a memory drive) and on a FAT drive that cannot.
#include <QDir>
#include <QTemporaryDir>

#include "backup/real/Espacio.h"
#include "backup/Copia.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"

namespace {
constexpr int kTemarios = 25;
constexpr int kVueltas = 15;

// One of the two processes: full backups, one after another, each expected to say nothing but
// the diskette prompt.
void CopiarUnaYOtraVez(const QString& carpeta) {
  Programa p(carpeta);
  ASSERT_TRUE(p.cargado);
  for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
    p.dialogos->mensajes.clear();
    p.dialogos->entradas = {QStringLiteral("a")};
    p.Disparar("MenCopTot");
    ASSERT_EQ(p.dialogos->mensajes.size(), 1u)
        << "backup " << vuelta << ": " << p.dialogos->mensajes.back().texto.toStdString();
  }
}

void DosALaVez(const QString& unidad) {
  QTemporaryDir carpetas[2], registros;
  QStringList esperados;
  for (int i = 0; i < 2; ++i)
    for (int t = 0; t < kTemarios; ++t) {
      const QString nombre = QStringLiteral("p%1-%2.pre").arg(i + 1).arg(t, 2, 10, QLatin1Char('0'));
      EscribirTemario(carpetas[i].filePath(nombre), 1 + (t % 3));
      esperados << nombre;
    }
  pid_t hijos[2];
  for (int i = 0; i < 2; ++i)
    hijos[i] = LanzarHijo(registros.filePath(QString::number(i)),
                          {"ZORVAL_CARPETA_COPIAS=" + QFile::encodeName(carpetas[i].path()),
                           "ZORVAL_UNIDAD_A=" + QFile::encodeName(unidad)});
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(hijos[i], 0);
    const int estado = EsperarHijoHasta(hijos[i], 200);
    const std::string texto = Contenido(registros.filePath(QString::number(i))).toStdString();
    EXPECT_TRUE(estado != -1 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << texto;
    EXPECT_NE(texto.find("[  PASSED  ] 1 test."), std::string::npos) << texto;
  }
  esperados.sort();
  EXPECT_EQ(Listado(unidad), esperados) << "every copy, and no temporary one";
  for (const QString& n : esperados)
    EXPECT_EQ(Contenido(QDir(unidad).filePath(n)), Contenido(carpetas[n.startsWith("p1") ? 0 : 1].filePath(n)))
        << n.toStdString();
}

TEST(DosCopias, ALaVezEnUnaUnidadNingunaPierdeSuCopia) {
  if (qEnvironmentVariableIsSet("ZORVAL_CARPETA_COPIAS"))
    return CopiarUnaYOtraVez(qEnvironmentVariable("ZORVAL_CARPETA_COPIAS"));
  if (EnHijo()) return DosALaVez(qEnvironmentVariable("ZORVAL_UNIDAD_A"));
  {
    SCOPED_TRACE("a memory drive");
    CorrerEnEspacio(QStringLiteral(R"(mount -t tmpfs -o size=8m tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")"));
  }
  SCOPED_TRACE("a FAT drive");
  CorrerEnEspacio(GuionFat());
}
}  // namespace
