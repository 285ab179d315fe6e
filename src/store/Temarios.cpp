// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Temarios.h"

#include <QDir>
#include <cstdlib>

#include "catalogue/Catalogo.h"
#include "formato/Carpeta.h"
#include "formato/Errores.h"

// Resolves, checks and opens syllabus files, and ends the program when one cannot be used.
// AbrirArchivo and ComprobarArchivo return only on success; otherwise they show a message and call
// Terminar, which never returns, so callers have no result to test.
Temarios::Temarios(Plataforma& p) : plataforma_(p) {}

QString Temarios::Ruta(const QString& nombre) const { return Carpeta::Resolver(RutaApl, nombre); }

void Temarios::AbrirArchivo(const QString& nombre, int /*modo*/) {
  try {
    Ranura.Abrir(Ruta(nombre));
    return;
  } catch (const ErrorPlataforma& e) {
    // Error numbers not listed below keep this general text.
    Txt::Numero texto = Txt::ErrorAlAbrir;
    switch (e.Numero()) {
      case Err::DemasiadosArchivos: texto = Txt::DemasiadosArchivos; break;
      case Err::NombreONumeroArchivo:
      case Err::ArchivoNoEncontrado:
      case Err::ModoArchivo:
      case Err::ArchivoYaAbierto:
      case Err::PermisoDenegado:
      case Err::AccesoRuta:
      case Err::RutaNoEncontrada: texto = Txt::AccesoInfructuoso; break;
      default: break;
    }
    const QString msg = QStringLiteral("Error ") + e.Descripcion() + QChar(13) + Texto(texto) + QStringLiteral("  ") +
                        nombre + QChar(13) + Texto(Txt::FinDelPrograma);
    MsgBox(msg, Estilo::Aceptar);
  }
  Terminar(1);
}

void Temarios::ComprobarArchivo(const QString& nombre) {
  const QString hallado = Carpeta::Buscar(RutaApl, nombre);
  // Without the emptiness test, an empty nombre would match an empty search result.
  if (!hallado.isEmpty() && hallado.compare(nombre, Qt::CaseInsensitive) == 0) return;
  MsgBox(Texto(Txt::FaltaArchivo) + QLatin1Char(' ') + nombre, Estilo::StopAceptar);
  Terminar(1);
}

void Temarios::CerrarTodo() noexcept {
  try {
    Ranura.Cerrar();
  } catch (...) {
  }
}

void Temarios::Terminar(int estado) {
  // Closed first because std::exit does not destroy local objects.
  CerrarTodo();
  plataforma_.estadoSalida = estado;
  // This hook may throw instead of returning; if it returns, std::exit still ends the program.
  if (plataforma_.terminar) plataforma_.terminar();
  std::exit(estado);
}

QString RutaConSeparador(const QString& carpeta) {
  // Trailing blanks are kept: on this system they are part of a folder's name.
  QString r = carpeta;
  // "/a" becomes "/a/", while "/a/" stays unchanged.
  if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
  return r;
}
