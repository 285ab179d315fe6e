// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <array>

#include "ui/Modo.h"

class QWidget;

// The main window as the commands see it: its modes, its four boxes, a parent for dialogs.
class PantallaPrincipal {
 public:
  virtual Modo ModoActual() const = 0;
  virtual void EntrarPreguntas() = 0;
  // A new syllabus also places the help button by the layout.
  virtual void EntrarEdicion(bool nuevo) = 0;
  virtual void VolverAlReposo() = 0;
  // The menus greyed while a name box or the chooser asks which syllabus to edit; the rest of
  // the idle look stays until the editing starts.
  virtual void ActivarMenus(bool activos) = 0;

  // The question box and the three answers, top to bottom.
  virtual void MostrarPregunta(const QString& enunciado, const std::array<QString, 3>& respuestas) = 0;
  // 0 the question box, 1..3 the answer boxes from the top; as stored (line breaks CR LF).
  virtual QString TextoCaja(int indice) const = 0;
  virtual void VaciarCajas() = 0;
  virtual void EnfocarPregunta() = 0;
  virtual QWidget* Ventana() = 0;

 protected:
  ~PantallaPrincipal() = default;
};
