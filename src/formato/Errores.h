// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFileDevice>
#include <QString>
#include <stdexcept>

// A run-time error with the platform's error number, as the handlers trap them.
class ErrorPlataforma : public std::runtime_error {
 public:
  explicit ErrorPlataforma(int numero);
  ErrorPlataforma(int numero, QString descripcion);
  int Numero() const { return numero_; }
  const QString& Descripcion() const { return descripcion_; }

 private:
  int numero_;
  QString descripcion_;
};

namespace Err {
inline constexpr int DesbordamientoNumero = 6;
inline constexpr int SubindiceFueraIntervalo = 9;
inline constexpr int NombreONumeroArchivo = 52;
inline constexpr int ArchivoNoEncontrado = 53;
inline constexpr int ModoArchivo = 54;
inline constexpr int ArchivoYaAbierto = 55;
inline constexpr int EntradaSalida = 57;
inline constexpr int ArchivoYaExiste = 58;
inline constexpr int DiscoLleno = 61;
inline constexpr int DemasiadosArchivos = 67;
inline constexpr int DispositivoNoDisponible = 68;
inline constexpr int PermisoDenegado = 70;
inline constexpr int DiscoNoPreparado = 71;
inline constexpr int AccesoRuta = 75;
inline constexpr int RutaNoEncontrada = 76;
inline constexpr int ErrorImpresora = 482;
}  // namespace Err

// The Spanish description of an error number.
QString DescripcionError(int numero);
// Maps an errno value to the platform's error number.
int NumeroDesdeErrno(int errnum);
// Throws the error for errno.
[[noreturn]] void LanzarDesdeErrno(int errnum);
