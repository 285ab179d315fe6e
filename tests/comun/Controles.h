// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's controls as a test finds them: by the system's name, as a user sees them.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <array>

#include "ui/CajaTexto.h"

template <class T>
T* Control(const QObject& ventana, const char* nombre) {
  T* c = ventana.findChild<T*>(QLatin1String(nombre));
  if (!c) ADD_FAILURE() << "no control " << nombre;
  return c;
}

// The three answer boxes, top to bottom.
inline std::array<CajaTexto*, 3> TxbRe(const QObject& ventana) {
  return {Control<CajaTexto>(ventana, "TxbRe0"), Control<CajaTexto>(ventana, "TxbRe1"),
          Control<CajaTexto>(ventana, "TxbRe2")};
}
