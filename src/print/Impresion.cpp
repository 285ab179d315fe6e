#include "print/Impresion.h"
void Impresion::MenImp_Click() {}
QString Impresion::PonerSalLinRetCar(const QString& a) { return a; }
