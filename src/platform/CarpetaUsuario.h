#pragma once
#include <QString>

class Dialogos;

// A program installed for the whole system (the Debian package, under /usr/lib/zorval) cannot
// keep syllabi beside itself. There each user has a program folder of his own, by default
// ~/ZORVAL as ./instalar makes it: his syllabi and the lock live there, and links to the
// installed program, help file and sounds put them beside the program as everywhere else.
// Other builds keep the executable's folder.
namespace CarpetaUsuario {

// Whether this build is the system's (built with ZORVAL_PAQUETE).
bool DelSistema();

// The user's own program folder: ZORVAL_CARPETA if set, else ZORVAL in his home folder.
QString Ruta();

// The program folder: the user's own for the system's build, the executable's otherwise.
QString CarpetaDelPrograma(const QString& carpetaEjecutable);

// Makes `carpeta` ready: made if missing (only its owner may enter it) and then given the
// syllabi of `ejemplos`; every entry of `instalada` it lacks linked into it; links to
// installed files that are gone removed. What is already there (syllabi, a copy that
// ./instalar put) is never touched. Returns "" when ready, else why not, for the user.
QString Preparar(const QString& instalada, const QString& carpeta, const QString& ejemplos);

// For start-up: the program folder, ready. Where it cannot be made ready the user is told
// why and the program ends.
QString CarpetaDeTrabajo(const QString& carpetaEjecutable, Dialogos& dialogos);

}  // namespace CarpetaUsuario
