// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"

#include <QFont>
#include <QFontDatabase>
#include <exception>

#include "formato/Errores.h"

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
  // The controls were sized for the small sans-serif dialog font; Liberation Sans has its metrics.
  QFont letra(QStringLiteral("Liberation Sans"));
  letra.setPointSize(8);
  setFont(letra);
  // The first text measured waits for the whole font list; it is read now, in parallel. The
  // font database is thread-safe: whoever needs it first waits for the other.
  listaDeLetras_ = std::jthread([] { QFontDatabase::families(); });
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const ErrorPlataforma& e) {
    if (errorNoAtrapado) errorNoAtrapado(e.Numero(), e.Descripcion());
  } catch (const std::bad_alloc&) {
    if (errorNoAtrapado) errorNoAtrapado(7, DescripcionError(7));
  } catch (const std::exception& e) {
    if (errorNoAtrapado) errorNoAtrapado(51, QString::fromLocal8Bit(e.what()));
  }
  return false;
}
