// SPDX-License-Identifier: GPL-3.0-or-later
// An error that no command traps reaches the application's last handler, which shows it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <cerrno>

#include "app/Aplicacion.h"
#include "formato/Errores.h"

namespace {
// Throws from inside event(), so the error leaves through the application's own event delivery and
// not through the test's call. Other event types go to QObject as usual.
class Lanzador : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw ErrorPlataforma(Err::DiscoLleno);
    return QObject::event(e);
  }
};
}  // namespace

TEST(ErrorNoAtrapado, LlegaAlUltimoManejadorConSuNumero) {
  auto* app = qobject_cast<Aplicacion*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  int numero = 0;
  QString descripcion;
  app->errorNoAtrapado = [&](int n, const QString& d) {
    numero = n;
    descripcion = d;
  };
  Lanzador l;
  QEvent e(QEvent::User);
  // sendEvent delivers before it returns, so the handler has already filled both variables when
  // they are checked, and the event can live on the stack.
  QCoreApplication::sendEvent(&l, &e);
  // The handler holds references to this test's locals while the application outlives them, so it
  // must be cleared here.
  app->errorNoAtrapado = nullptr;
  EXPECT_EQ(numero, 61);
  EXPECT_EQ(descripcion, "Disco lleno");
}

TEST(ErrorNoAtrapado, ErrnoANumeroDelSistema) {
  const std::pair<int, int> casos[] = {{ENOENT, 53},  {ENOSPC, 61}, {EROFS, 70}, {EACCES, 70}, {EMFILE, 67},
                                       {ENOTDIR, 76}, {EISDIR, 75}, {EIO, 57},   {ENXIO, 71},  {ENODEV, 68}};
  for (const auto& [e, n] : casos) EXPECT_EQ(NumeroDesdeErrno(e), n) << e;
}

// The messages put "Error " before a description; none may say the word again.
TEST(ErrorNoAtrapado, NingunaDescripcionEmpiezaPorError) {
  for (int n = 0; n <= 1000; ++n)
    EXPECT_FALSE(DescripcionError(n).startsWith(QStringLiteral("error"), Qt::CaseInsensitive))
        << n << ": " << DescripcionError(n).toStdString();
}
