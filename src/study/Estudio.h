#pragma once
#include <QString>
#include <Qt>
#include <vector>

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

  // The k-th failure of the last session (1-based); past the window's list, from the overflow.
  qint16 Fallada(int k) const;

 private:
  void AnotarFallo();
  // Fills the question box and the answer boxes from the record, in a fresh random order.
  void MostrarPregunta();
  void MostrarFin();
  void FinRepaso();

  FrmPr& frm_;
  ModArchivos& mod_;
  // Failures after the 125th of one session: kept, so the review and the chart lose none.
  std::vector<qint16> falladasDemas_;
  bool repasoAcabado_ = false;
};
