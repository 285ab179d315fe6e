#include "store/Autoria.h"
void Autoria::MenCT_Click() {}
void Autoria::MenAp_Click() {}
void Autoria::CmdGuaPre_Click() {}
void Autoria::MenEli_Click() {}
void Autoria::ValidarNombre(const QString&, bool& ok) { ok = false; }
