#include "app/Ayuda.h"
void Ayuda::MenCon_Click() {}
void Ayuda::MenBus_Click() {}
void Ayuda::MenVer_Click() {}
void Ayuda::MenSob_Click() {}
void Ayuda::CmdHlp_Click() {}
bool Ayuda::F1(QWidget*) { return false; }
