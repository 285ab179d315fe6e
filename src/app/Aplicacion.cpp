#include "app/Aplicacion.h"

#include <QFont>
#include <exception>

#include "formato/Errores.h"

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
  // The controls were sized for the small sans-serif dialog font; Liberation Sans has its metrics.
  QFont letra(QStringLiteral("Liberation Sans"));
  letra.setPointSize(8);
  setFont(letra);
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
