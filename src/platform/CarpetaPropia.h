// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class Dialogos;

// The program folder made ready at start-up (where it is: formato/CarpetaUsuario). In the
// system's build it is the user's own, with links to the installed program, help file and
// sounds beside his syllabi; nothing the program runs or loads is taken from it, and it is
// refused where someone else could put something there (as ssh treats ~/.ssh).
namespace CarpetaPropia {

// Why `carpeta` cannot be used as a program folder, "" when it can. `propia`: it must be
// this user's own, and neither it nor a folder above it writable by group or others (a
// sticky folder above, like /tmp, is fine). Otherwise only a folder others can write is
// refused: the executable's own folder, whoever installed it there.
QString PorQueNoSirve(const QString& carpeta, bool propia);

// Makes `carpeta` ready: made if missing (only its owner may enter it) and then given the
// syllabi of `ejemplos`; every entry of `instalada` it lacks linked into it, and one that
// another user owns replaced by the link; links to installed files that are gone removed.
// What is already there and the user's (syllabi, a copy that ./instalar put) is never
// touched. The name is followed once, and one that passes through a link or a folder another
// user owns, or a folder others can write, is refused; the folder reached is then used by
// the path with no link in it, which only root or the user can change, and `resuelta` gets it.
// Returns "" when ready, else why not, for the user.
QString Preparar(const QString& instalada, const QString& carpeta, const QString& ejemplos,
                 QString* resuelta = nullptr);
// The same on a folder already resolved; `nueva`: just made.
QString PrepararResuelta(const QString& instalada, const QString& carpeta, const QString& ejemplos, bool nueva);

// For start-up: the program folder, ready. Where it cannot be made ready or cannot be used
// the user is told why and the program ends.
QString CarpetaDeTrabajo(const QString& carpetaEjecutable, Dialogos& dialogos);

}  // namespace CarpetaPropia
