// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// A program installed for the whole system (the Debian package, under /usr/lib/zorval) cannot
// keep syllabi beside itself. There each user has a program folder of his own, by default
// ~/ZORVAL as ./instalar makes it: his syllabi and the lock live there. Other builds keep the
// executable's folder. Where the folder is, for the program and for zorval-temario alike;
// making and filling it is platform/CarpetaPropia's.
namespace CarpetaUsuario {

// Whether this build is the system's (built with ZORVAL_PAQUETE).
bool DelSistema();

// The user's own program folder: ZORVAL_CARPETA if set, else ZORVAL in his home folder.
QString Ruta();

// The program folder: the user's own for the system's build, the executable's otherwise.
QString CarpetaDelPrograma(const QString& carpetaEjecutable);

}  // namespace CarpetaUsuario
