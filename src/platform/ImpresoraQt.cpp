#include "platform/ImpresoraQt.h"

#include "platform/Errores.h"

struct ImpresoraQt::Estado {};
ImpresoraQt::ImpresoraQt() : e_(std::make_unique<Estado>()) {}
ImpresoraQt::~ImpresoraQt() = default;
void ImpresoraQt::ImprimirLinea(const QString&) { throw ErrorPlataforma(Err::ErrorImpresora); }
void ImpresoraQt::FinDocumento() {}
