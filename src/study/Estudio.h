#pragma once
#include <QString>
#include <Qt>

#include "study/Sesion.h"

class PantallaPrincipal;
class ModArchivos;

// Question sessions, the review of failed questions and the chart.
class Estudio {
 public:
  Estudio(PantallaPrincipal& pantalla, ModArchivos& mod) : frm_(pantalla), mod_(mod) {}

  void MenSes_Click();
  void SacarNuevaPreg();
  void TxbRe_Click(int Index);
  // The main window's key preview; true when the key answered.
  bool Form_KeyDown(int tecla, Qt::KeyboardModifiers mayusculas);
  void TocarSonido(const QString& nombre);
  void MenRepFal_Click();
  void SacarPregFalladas();
  void MenGrf_Click();

  SesionEstudio sesion;
  PreguntaEnPantalla pregunta;

 private:
  void AnotarFallo();
  // Fills the question box and the answer boxes from the record, in a fresh random order.
  void MostrarPregunta();
  void MostrarFin();
  void FinRepaso();

  PantallaPrincipal& frm_;
  ModArchivos& mod_;
};
