// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer, a program of its own so that it outlives the program that asked for it:
//   zorval-visor --contenido ARCHIVO | --busqueda ARCHIVO PALABRA | --tema ARCHIVO NUMERO
#include <unistd.h>

#include <QApplication>
#include <QJsonObject>
#include <cstdio>

#include "formato/CarpetaUsuario.h"
#include "platform/CanalAyuda.h"
#include "platform/Traducciones.h"
#include "visor/ServidorAyuda.h"

int main(int argc, char** argv) {
  // Nothing of the program that started it stays held by the viewer (its lock above all).
  ::close_range(3, ~0U, 0);
  ::setsid();
  QApplication app(argc, argv);
  CargarTraducciones(app);
  const QJsonObject peticion = CanalAyuda::DeArgumentos(app.arguments().mid(1));
  if (peticion.isEmpty()) {
    std::fputs("uso: zorval-visor --contenido ARCHIVO | --busqueda ARCHIVO PALABRA | --tema ARCHIVO NUMERO\n", stderr);
    return 2;
  }
  ServidorAyuda servidor(CarpetaUsuario::CarpetaDelPrograma(QCoreApplication::applicationDirPath()));
  if (!servidor.Iniciar(peticion)) return 0;
  return app.exec();
}
