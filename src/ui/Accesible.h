// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QWidget>

// What a screen reader announces for one control. Set only on a change: every change is
// announced to the reader.
inline void PonerAccesible(QWidget* w, const QString& nombre, const QString& descripcion) {
  if (!w) return;
  if (w->accessibleName() != nombre) w->setAccessibleName(nombre);
  if (w->accessibleDescription() != descripcion) w->setAccessibleDescription(descripcion);
}

// A box with one message and one button: both are heard as the message.
inline void PonerAccesibleAviso(QWidget* ventana, const QString& texto, QWidget* boton, QWidget* imagen,
                                const QString& nombreImagen) {
  PonerAccesible(ventana, QString(), texto);
  PonerAccesible(boton, QString(), texto);
  PonerAccesible(imagen, nombreImagen, QString());
}
