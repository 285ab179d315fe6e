#pragma once
#include <QCoreApplication>

// Loads Qt's own Spanish words ("Aceptar", "Cancelar", "Sí", "No") whatever the locale.
void CargarTraducciones(QCoreApplication& app);
