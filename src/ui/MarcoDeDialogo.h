// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

// Every dialog's frame: a fixed single border with a close button and no minimise or maximise
// button, the program's icon, caption "ZORVAL". The size it has when it is shown is its only
// size, for the window manager too.
void MarcoDeDialogo(QDialog* dialogo);
