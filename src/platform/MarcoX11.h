// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMargins>
#include <functional>

class QWidget;

// The window manager's frame of a top-level window under X11 (_NET_FRAME_EXTENTS). Elsewhere
// (offscreen, Wayland) both do nothing.
namespace MarcoX11 {
// Asks the window manager, before the window is mapped, which frame it will give it
// (_NET_REQUEST_FRAME_EXTENTS), and waits briefly for the answer. Null when it cannot tell.
QMargins Pedir(QWidget* ventana);
// Sends that question without waiting, so that the answer is there when Pedir comes to read it.
void Solicitar(QWidget* ventana);
// Calls alCambiar (from the event loop) each time the window manager changes the frame of
// ventana, which it may do after the window's Resize event, e.g. on maximise and restore.
void Vigilar(QWidget* ventana, std::function<void()> alCambiar);
// Tells the window manager that a created window is only moved and closed: no resizing and no
// minimise or maximise, a border and a title bar without a resize handle (_MOTIF_WM_HINTS,
// which Qt writes with resizing allowed). Before the window is mapped.
void SoloMoverYCerrar(QWidget* ventana);
}  // namespace MarcoX11
