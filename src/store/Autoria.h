#pragma once
#include <QString>

class PantallaPrincipal;
class ModArchivos;

// Creating syllabi, adding and saving questions, deleting syllabi.
class Autoria {
 public:
  Autoria(PantallaPrincipal& pantalla, ModArchivos& mod) : frm_(pantalla), mod_(mod) {}

  void MenCT_Click();
  void MenAp_Click();
  void CmdGuaPre_Click();
  void MenEli_Click();
  static void ValidarNombre(const QString& nombre, bool& ok);

 private:
  PantallaPrincipal& frm_;
  ModArchivos& mod_;
};
