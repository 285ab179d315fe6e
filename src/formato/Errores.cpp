// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/Errores.h"

#include <cerrno>

// Turns errno values into the platform's error numbers, and those into Spanish texts carried by an
// exception. LanzarDesdeErrno goes through NumeroDesdeErrno to this constructor, which fetches its
// text from DescripcionError.
ErrorPlataforma::ErrorPlataforma(int numero) : ErrorPlataforma(numero, DescripcionError(numero)) {}

// The base class is initialised before the members, so what() gets its UTF-8 copy before the text
// is moved into descripcion_.
ErrorPlataforma::ErrorPlataforma(int numero, QString descripcion)
    : std::runtime_error(descripcion.toStdString()), numero_(numero), descripcion_(std::move(descripcion)) {}

// Shown after "Error " (and after "Error N"): none begins with that word again.
QString DescripcionError(int numero) {
  switch (numero) {
    case 6: return QStringLiteral("Desbordamiento");
    case 7: return QStringLiteral("Memoria insuficiente");
    case 9: return QStringLiteral("El subíndice está fuera del intervalo");
    case 52: return QStringLiteral("Nombre o número de archivo incorrecto");
    case 53: return QStringLiteral("No se ha encontrado el archivo");
    case 54: return QStringLiteral("Modo de archivo incorrecto");
    case 55: return QStringLiteral("El archivo ya está abierto");
    case 57: return QStringLiteral("Fallo de E/S en el dispositivo");
    case 58: return QStringLiteral("El archivo ya existe");
    case 61: return QStringLiteral("Disco lleno");
    case 62: return QStringLiteral("La entrada sobrepasa el final del archivo");
    case 67: return QStringLiteral("Demasiados archivos");
    case 68: return QStringLiteral("Dispositivo no disponible");
    case 70: return QStringLiteral("Permiso denegado");
    case 71: return QStringLiteral("El disco no está preparado");
    case 75: return QStringLiteral("Acceso no válido a la ruta o al archivo");
    case 76: return QStringLiteral("No se ha encontrado la ruta de acceso");
    case 482: return QStringLiteral("Fallo de la impresora");
    // Also the text for numbers without a case, such as the 63 that RanuraArchivo throws for a
    // record number below 1.
    default: return QStringLiteral("Fallo definido por la aplicación o el objeto");
  }
}

// From errno, not QFileDevice::FileError: Qt folds a full disk, a missing drive and a refused
// write into one error, and messages 61, 68 and 70 tell them apart.
int NumeroDesdeErrno(int errnum) {
  switch (errnum) {
    // A missing folder within a path also gives ENOENT, so it is told as 53; 76 comes only from
    // ENOTDIR.
    case ENOENT: return Err::ArchivoNoEncontrado;
    case ENOTDIR: return Err::RutaNoEncontrada;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return Err::PermisoDenegado;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Err::DiscoLleno;
    case EMFILE:
    case ENFILE: return Err::DemasiadosArchivos;
    case ENODEV: return Err::DispositivoNoDisponible;
    case ENXIO:
    case ENOMEDIUM: return Err::DiscoNoPreparado;
    case EISDIR:
    case ENAMETOOLONG:
    // RanuraArchivo::Abrir sets ELOOP itself for a link that leads nowhere, which therefore ends
    // up as error 75.
    case ELOOP:
    case EINVAL: return Err::AccesoRuta;
    case EBUSY: return Err::ArchivoYaAbierto;
    case EEXIST: return Err::ArchivoYaExiste;
    case ENOMEM: return 7;
    case EIO:
    // Any errno without a case of its own becomes 57, as EIO does.
    default: return Err::EntradaSalida;
  }
}

// Takes the value as an argument, so a caller that must close something first saves errno before
// that, as RanuraArchivo::Escribir does.
void LanzarDesdeErrno(int errnum) { throw ErrorPlataforma(NumeroDesdeErrno(errnum)); }
