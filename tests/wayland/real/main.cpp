// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/Aplicacion.h"
#include "platform/SistemaVentanas.h"

// The window system is chosen as the program chooses it, from the desktop the script set up.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ElegirSistemaVentanas();
  Aplicacion app(argc, argv);
  CargarTraducciones(app);
  return RUN_ALL_TESTS();
}
