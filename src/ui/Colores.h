// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QWidget>

// Colours are given as &H00BBGGRR.
inline QColor ColorVB(unsigned valor) {
  // Red is the lowest byte, the reverse of QRgb: 16512 (0x4080) gives red 128, green 64, blue 0.
  // The top byte is ignored.
  return QColor(static_cast<int>(valor & 0xFF), static_cast<int>((valor >> 8) & 0xFF),
                static_cast<int>((valor >> 16) & 0xFF));
}

// w must not be null; the palette's other roles are kept.
inline void PonerColores(QWidget* w, unsigned fondo, unsigned texto) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ColorVB(fondo));
  p.setColor(QPalette::WindowText, ColorVB(texto));
  w->setPalette(p);
  // Without this a child widget leaves its Window colour unpainted and the parent shows through.
  w->setAutoFillBackground(true);
}

namespace Color {
inline constexpr unsigned Blanco = 0x00FFFFFF;
inline constexpr unsigned Negro = 0x00000000;
inline constexpr unsigned Rojo = 0x000000FF;
inline constexpr unsigned Verde = 0x0000FF00;
inline constexpr unsigned VerdeOscuro = 0x00008000;
inline constexpr unsigned Marron = 16512;  // &H00004080
}  // namespace Color
