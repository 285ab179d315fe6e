// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <Qt>
#include <cstdint>

#include "study/Sesion.h"
#include "platform/Puerto.h"

class PantallaPrincipal;
class Temarios;
class Dialogos;
class Sonido;
class Azar;

// How many records of a file a session asks: those the 16-bit counters reach, so that a huge
// file ends its session instead of wrapping round.
qint16 PreguntasDeLaSesion(std::int64_t registros);

// Question sessions, the review of failed questions and the chart.
class Estudio {
 public:
  // Without a sound device the sound slot is empty.
  Estudio(PantallaPrincipal& pantalla, Temarios& temarios, Puerto<Dialogos> dialogos, Puerto<Sonido> sonido,
          Puerto<Azar> azar)
      : pantalla_(pantalla), temarios_(temarios), dialogos_(dialogos), sonido_(sonido), azar_(azar) {}

  void MenSes_Click();
  void SacarNuevaPreg();
  void TxbRe_Click(int Index);
  // The main window's key preview; true when the key answered.
  bool Form_KeyDown(int tecla, Qt::KeyboardModifiers mayusculas);
  void TocarSonido(const QString& nombre);
  void MenRepFal_Click();
  void SacarPregFalladas();
  void MenGrf_Click();

  // Read-only: the chart and the tests look at them.
  const SesionEstudio& Sesion() const { return sesion; }
  const PreguntaEnPantalla& Pregunta() const { return pregunta; }

 private:
  void AnotarFallo();
  // Fills the question box and the answer boxes from the record, in a fresh random order.
  void MostrarPregunta();
  void MostrarFin();
  void FinRepaso();

  PantallaPrincipal& pantalla_;
  Temarios& temarios_;
  Puerto<Dialogos> dialogos_;
  Puerto<Sonido> sonido_;
  Puerto<Azar> azar_;
  SesionEstudio sesion;
  PreguntaEnPantalla pregunta;
};
