#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "catalogue/Catalogo.h"

TEST(Catalogo, SesentaYUnTextosSinHuecos) {
  for (int n = 1; n <= 61; ++n) EXPECT_FALSE(Texto(n).isEmpty()) << n;
  EXPECT_TRUE(Texto(0).isEmpty());
  EXPECT_TRUE(Texto(62).isEmpty());
}

TEST(Catalogo, BlancosYAcentosTalCual) {
  EXPECT_EQ(Texto(6), QStringLiteral("Falta archivo "));
  EXPECT_EQ(Texto(11), QStringLiteral("Guardar pregunta  "));
  EXPECT_TRUE(Texto(10).contains(QStringLiteral("1-Pregunta  2-Respuesta")));
  EXPECT_TRUE(Texto(33).startsWith(QStringLiteral("Acceso a archivo infructuoso.  Verifique:")));
  EXPECT_EQ(Texto(44), QStringLiteral("Introduzca letra disquetera 3 1/2, A ó B."));
  EXPECT_EQ(Texto(1).left(10), QStringLiteral("Introducca"));
  EXPECT_EQ(Texto(34), QStringLiteral("Erro de impresión. Imposible imprimir temario."));
  EXPECT_EQ(Texto(47), QStringLiteral("Esta&dística"));
}
