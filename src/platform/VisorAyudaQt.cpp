/*
 * Construction and destruction stay here, where Estado is complete, as unique_ptr needs; the three
 * requests do nothing.
 */
#include "platform/VisorAyudaQt.h"

struct VisorAyudaQt::Estado {};
VisorAyudaQt::VisorAyudaQt() : e_(std::make_unique<Estado>()) {}
VisorAyudaQt::~VisorAyudaQt() = default;
void VisorAyudaQt::AbrirContenido(const QString&) {}
void VisorAyudaQt::AbrirBusqueda(const QString&, const QString&) {}
void VisorAyudaQt::AbrirTema(const QString&, int) {}
