// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>

#include "app/Aplicacion.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Offscreen unless a test run asks for a real display.
  if (qEnvironmentVariableIsEmpty("ZORVAL_PRUEBA_X11")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Aplicacion app(argc, argv);
  CargarTraducciones(app);
  return RUN_ALL_TESTS();
}
