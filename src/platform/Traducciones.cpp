// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Traducciones.h"

#include <QLibraryInfo>
#include <QTranslator>

void CargarTraducciones(QCoreApplication& app) {
  const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* nombre : {"qtbase_es", "qt_help_es", "qtmultimedia_es"}) {
    auto* t = new QTranslator(&app);
    // The application owns the installed translators. A file that cannot be loaded is skipped, and
    // its texts stay untranslated.
    if (t->load(QLatin1String(nombre), carpeta)) app.installTranslator(t);
    else delete t;
  }
}
