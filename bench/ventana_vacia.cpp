// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up: a bare Qt main window with a menu bar of four menus.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("VACIA"));
  for (const char* m : {"&Temarios", "&Estudio", "Esta&dística", "&Ayuda"}) w.menuBar()->addMenu(QString::fromUtf8(m));
  w.resize(1254, 917);
  w.show();
  return app.exec();
}
