// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtGlobal>

// What the main window is doing. Each has its own look, set in one place (FrmPr::AplicarModo).
enum class Modo : qint16 { Reposo = 0, Preguntas = 1, Edicion = 2 };
