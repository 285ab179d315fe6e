// SPDX-License-Identifier: GPL-3.0-or-later
// How a text sent to the printer breaks into printed lines.
#include <gtest/gtest.h>

#include "platform/ImpresoraQt.h"

TEST(LineasImpresas, CadaRetornoEmpiezaUnaLinea) {
  struct Caso {
    QString texto;
    QStringList lineas;
  };
  const Caso casos[] = {
      {"", {""}},
      {"1-Hola", {"1-Hola"}},
      {"a\rb", {"a", "b"}},
      // A line feed beside a carriage return is the same break.
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb", {"a", "b"}},
      // The separator's own return and the end of its line: an empty line after it.
      {QString(65, QLatin1Char('-')) + QChar(13), {QString(65, QLatin1Char('-')), ""}},
  };
  for (const Caso& c : casos) EXPECT_EQ(LineasImpresas(c.texto), c.lineas) << c.texto.toStdString();
}
