#include "backup/Copia.h"
void Copia::MenCopTot_Click() {}
void Copia::MenCopPar_Click() {}
