#include "study/Estudio.h"
void Estudio::MenSes_Click() {}
void Estudio::SacarNuevaPreg() {}
void Estudio::TxbRe_Click(int) {}
bool Estudio::Form_KeyDown(int, Qt::KeyboardModifiers) { return false; }
void Estudio::TocarSonido(const QString&) {}
void Estudio::MenRepFal_Click() {}
void Estudio::SacarPregFalladas() {}
void Estudio::MenGrf_Click() {}
