// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QCoreApplication>

// Loads Qt's own Spanish words ("Aceptar", "Cancelar", "Sí", "No") whatever the locale.
void CargarTraducciones(QCoreApplication& app);
