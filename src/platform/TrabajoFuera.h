// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work of a window's command done on a thread of its own while the window waits for it as it
// waits on a box: the caller's events are handled meanwhile (painted, moved, answering the
// window manager), and for the user there is still one thread of control. Work that gives no
// sign of life for a while is left to the system: it keeps what it owns, and nothing of the
// caller's is touched by it again.
#include <functional>

namespace TrabajoFuera {
enum class Fin { Hecho, Atascado };

// The longest a drive call may take before the drive counts as not available: 15 s, or
// ZORVAL_UNIDAD_PLAZO_MS.
int PlazoMs();

// Runs trabajo on a thread of its own; meanwhile mientras is called on this thread some 30
// times a second. Hecho once trabajo has returned (what it threw is thrown here); Atascado when
// it gave no sign of life (its start or Latido) for plazoMs: then it goes on alone, and
// whatever it needs must be its own (captured by value or shared).
Fin Hacer(std::function<void()> trabajo, const std::function<void()>& mientras, int plazoMs);

// From inside trabajo: a call has come back. Elsewhere nothing.
void Latido();
}  // namespace TrabajoFuera
