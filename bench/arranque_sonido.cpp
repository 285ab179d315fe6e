// SPDX-License-Identifier: GPL-3.0-or-later
// The first answer's sound: how long the call that starts it holds the window, through the sound
// module (loaded in the background when the session began, as the program does, or cold), and
// with Qt Multimedia linked into the program as it was before.
//   arranque_sonido modulo|frio CARPETA_DEL_PROGRAMA    (built without Qt Multimedia)
//   arranque_sonido_directo CARPETA_DEL_PROGRAMA        (built with it)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#ifdef ZORVAL_SONIDO_DIRECTO
#include <QSoundEffect>
#include <QUrl>
#include <memory>
#else
#include "platform/SonidoQt.h"
#endif

// Runs the event loop for a while, as the window does between two calls.
static void Esperar(int ms) {
  QEventLoop bucle;
  QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
  bucle.exec();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef ZORVAL_SONIDO_DIRECTO
  const QString carpeta = QString::fromLocal8Bit(argv[1]);
#else
  const bool frio = argc > 1 && qstrcmp(argv[1], "frio") == 0;
  const QString carpeta = QString::fromLocal8Bit(argv[2]);
  SonidoQt sonido(carpeta);
  if (!frio) sonido.Preparar();  // the session begins
#endif
  Esperar(300);  // the user reads the first question
  QElapsedTimer reloj;
  reloj.start();
#ifdef ZORVAL_SONIDO_DIRECTO
  auto efecto = std::make_unique<QSoundEffect>();
  efecto->setSource(QUrl::fromLocalFile(carpeta + QStringLiteral("/Zorval1.wav")));
  efecto->setVolume(1.0f);
  efecto->play();
#else
  sonido.Reproducir(carpeta + QStringLiteral("/Zorval1.wav"));
#endif
  std::printf("%.2f\n", reloj.nsecsElapsed() / 1e6);
  Esperar(500);
  return 0;
}
