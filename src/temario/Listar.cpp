// SPDX-License-Identifier: GPL-3.0-or-later
// listar: the syllabi of a folder, in the program's order, with their questions.
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "formato/CarpetaUsuario.h"
#include "temario/Mensajes.h"
#include "temario/Ordenes.h"
#include "temario/Temario.h"

using namespace Mensajes;

// Prints one line per syllabus, with the question count worked out from the file's size, not its
// contents. The folder is checked first, so an unreadable one is an error while an empty one is a
// normal result. One pass over the list measures the columns and a second prints them. An
// unreadable file does not stop the listing, but changes the exit status.
int Ordenes::Listar(const Argumentos& a) {
  if (a.archivos.size() > 1) return UsoMal(QStringLiteral("listar admite una sola CARPETA."));
  const QString carpeta =
      a.archivos.isEmpty() ? CarpetaUsuario::CarpetaDelPrograma(QCoreApplication::applicationDirPath()) : a.archivos[0];
  const QFileInfo fi(carpeta);
  if (!fi.isDir() || !fi.isReadable() || !fi.isExecutable()) {
    Error(QStringLiteral("no se puede leer la carpeta %1.").arg(carpeta));
    return ArchivoInaccesible;
  }
  const QList<Temario::Entrada> lista = Temario::Listar(carpeta);
  if (lista.isEmpty()) {
    Decir(stdout, QStringLiteral("No hay temarios en %1.").arg(carpeta));
    return Bien;
  }
  qsizetype ancho = 0, cifras = 1;
  for (const Temario::Entrada& e : lista) {
    ancho = std::max(ancho, e.nombre.size());
    // A negative size marks a file that could not be read; it is measured as 0 here so that it
    // does not widen the column.
    cifras = std::max(cifras, QString::number(std::max<qint64>(e.bytes, 0) / LongRegistro).size());
  }
  int estado = Bien;
  for (const Temario::Entrada& e : lista) {
    QString linea = e.nombre.leftJustified(ancho) + QStringLiteral("  ");
    if (e.bytes < 0) {
      linea += QStringLiteral("no se puede leer");
      estado = ArchivoInaccesible;
    } else {
      const qint64 n = e.bytes / LongRegistro;
      linea += QString::number(n).rightJustified(cifras) +
               (n == 1 ? QStringLiteral(" pregunta") : QStringLiteral(" preguntas"));
      if (n >= MaxPreg) linea += QStringLiteral(", lleno");
      // A remainder means the size is no whole number of records; the count above leaves it out.
      if (e.bytes % LongRegistro) linea += QStringLiteral(", y %1 bytes sueltos al final").arg(e.bytes % LongRegistro);
    }
    Decir(stdout, linea);
  }
  return estado;
}
