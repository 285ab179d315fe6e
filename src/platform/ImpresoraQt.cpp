// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ImpresoraQt.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "formato/Errores.h"

namespace {
[[noreturn]] void FalloImpresora() { throw ErrorPlataforma(Err::ErrorImpresora); }

// The module's entry point, loaded once per process and kept: Qt Print Support registers
// itself with Qt and cannot be unloaded safely. Opened by its exact path, as the sound module
// is: a library search would first try other names and subfolders of the program folder.
ModuloImpresion::Funcion CargarModulo(const QString& carpeta) {
  static ModuloImpresion::Funcion funcion = nullptr;
  if (funcion) return funcion;
  const QByteArray ruta = QFile::encodeName(QDir(carpeta).absoluteFilePath(QLatin1String(ModuloImpresion::kArchivo)));
  void* modulo = ::dlopen(ruta.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!modulo) return nullptr;
  funcion = reinterpret_cast<ModuloImpresion::Funcion>(::dlsym(modulo, ModuloImpresion::kFuncion));
  return funcion;
}
}  // namespace

ImpresoraQt::ImpresoraQt(QString carpeta) : carpeta_(std::move(carpeta)) {}

// A document still open is ended, so that what was printed is not lost.
ImpresoraQt::~ImpresoraQt() = default;

void ImpresoraQt::ImprimirLinea(const QString& texto) {
  if (!documento_) {
    // The document begins with its first line.
    const QString carpeta = carpeta_.isEmpty() ? QCoreApplication::applicationDirPath() : carpeta_;
    const ModuloImpresion::Funcion crear = CargarModulo(carpeta);
    if (!crear) FalloImpresora();
    documento_.reset(crear(nombre_));
    if (!documento_) FalloImpresora();
  }
  if (!documento_->ImprimirFilas(LineasImpresas(texto))) FalloImpresora();
}

void ImpresoraQt::FinDocumento() {
  if (!documento_) return;
  const bool terminado = documento_->Terminar();
  documento_.reset();
  if (!terminado) FalloImpresora();
}
