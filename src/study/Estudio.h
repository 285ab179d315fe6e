#pragma once
#include <QString>
#include <Qt>

class FrmPr;
class ModArchivos;

// Question sessions, the review of failed questions and the chart.
class Estudio {
 public:
  Estudio(FrmPr& frm, ModArchivos& mod) : frm_(frm), mod_(mod) {}

  void MenSes_Click();
  void SacarNuevaPreg();
  void TxbRe_Click(int Index);
  // The main window's key preview; true when the key answered.
  bool Form_KeyDown(int tecla, Qt::KeyboardModifiers mayusculas);
  void TocarSonido(const QString& nombre);
  void MenRepFal_Click();
  void SacarPregFalladas();
  void MenGrf_Click();

 private:
  FrmPr& frm_;
  ModArchivos& mod_;
};
