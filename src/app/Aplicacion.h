// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QApplication>
#include <functional>
#include <thread>

#include "platform/Traducciones.h"

// The application: Spanish standard buttons, and the last handler for untrapped errors.
class Aplicacion : public QApplication {
  Q_OBJECT
 public:
  Aplicacion(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
  // Shows "Error N" with its description, then ends the program.
  std::function<void(int numero, const QString& descripcion)> errorNoAtrapado;

 private:
  // Reads the system's font list while the window is being made; joined before the
  // application goes.
  std::jthread listaDeLetras_;
};
