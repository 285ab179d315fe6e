// SPDX-License-Identifier: GPL-3.0-or-later
// What must differ from one start of the program to the next.
#include <QDir>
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
#include "print/Impresion.h"

namespace {
// The first printout after a start, made in a fresh child each time: a generator left at
// its default seed would give every start the same answer key.
TEST(Arranques, CadaArranqueImprimeSuPropiaClave) {
  constexpr int kPreguntas = 30;  // equal keys by chance: one in 3^30
  if (!EnHijo()) {
    QTemporaryDir carpeta;
    EscribirTemario(carpeta.filePath(QStringLiteral("t.pre")), kPreguntas);
    QStringList claves;
    for (int i = 0; i < 2; ++i) {
      const QString salida = carpeta.filePath(QStringLiteral("salida%1.txt").arg(i));
      const QString clave = carpeta.filePath(QStringLiteral("clave%1.txt").arg(i));
      const int estado = EsperarHijo(LanzarHijo(salida, {"ZORVAL_CARPETA_CLAVE=" + QFile::encodeName(carpeta.path()),
                                                         "ZORVAL_CLAVE=" + QFile::encodeName(clave)}));
      ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << Contenido(salida).toStdString();
      claves << QString::fromLatin1(Contenido(clave));
      ASSERT_EQ(claves.back().size(), kPreguntas) << claves.back().toStdString();
    }
    EXPECT_NE(claves[0], claves[1]);
    return;
  }
  Programa p(qEnvironmentVariable("ZORVAL_CARPETA_CLAVE"));
  ASSERT_TRUE(p.cargado);
  p.Elegir(QStringLiteral("t.pre"));
  p.Disparar("MenImp");
  // Each question prints as its line, A-, B-, C- and a separator.
  const auto& lineas = p.impresora->lineas;
  ASSERT_EQ(lineas.size(), 5u * kPreguntas);
  QByteArray clave;
  for (size_t i = 0; i < lineas.size(); i += 5)
    for (int k = 1; k <= 3; ++k)
      if (lineas[i + k].mid(2).startsWith(QStringLiteral("Correcta"))) clave += static_cast<char>('A' + k - 1);
  QFile f(qEnvironmentVariable("ZORVAL_CLAVE"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(clave);
}
}  // namespace
