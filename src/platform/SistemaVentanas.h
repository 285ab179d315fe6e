// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <functional>

// The window system the program runs on. On a Wayland desktop a client cannot place its own
// windows, so where an X display (XWayland) is reachable the program runs through it, and
// the layout and the placement of its dialogs work as on X11. A QT_QPA_PLATFORM of the
// user's own is kept.
struct EntornoGrafico {
  QByteArray plataformaQt;     // QT_QPA_PLATFORM
  QByteArray pantallaWayland;  // WAYLAND_DISPLAY
  QByteArray tipoSesion;       // XDG_SESSION_TYPE
  QByteArray pantallaX;        // DISPLAY
};

// What QT_QPA_PLATFORM should be set to, or empty to leave Qt's own choice.
QByteArray PlataformaQtElegida(const EntornoGrafico& entorno, const std::function<bool(const QByteArray&)>& alcanzable);
// Whether an X server answers on a local display such as ":1" or "unix:1.0"; a display on
// another host, or in another form, counts as reachable (Qt falls back if it is not).
bool PantallaXAlcanzable(const QByteArray& pantalla);
// Reads the environment and sets QT_QPA_PLATFORM; call before the application is created.
void ElegirSistemaVentanas();
