// SPDX-License-Identifier: GPL-3.0-or-later
// comprobar: what in each syllabus the program would not have written.
#include <unistd.h>

#include <algorithm>

#include "temario/Archivos.h"
#include "temario/Comprobaciones.h"
#include "temario/LectorRegistros.h"
#include "temario/Mensajes.h"
#include "temario/Ordenes.h"

using namespace Mensajes;

// Each file goes through its own Revisor: LectorRegistros hands over the records piece by piece,
// the Revisor counts and checks them, and Terminar gives the Revision that is printed here. The
// exit code is the highest one met over all the files, so a bad file does not hide behind a good
// one after it, and one that cannot be read does not stop the rest.
int Ordenes::Comprobar(const Argumentos& a) {
  if (a.archivos.isEmpty()) return UsoMal(QStringLiteral("comprobar necesita uno o más TEMARIO.pre."));
  int estado = Bien;
  for (const QString& nombre : a.archivos) {
    QString error;
    const int fd = Archivos::AbrirLectura(Archivos::Encontrar(nombre), Archivos::Admite::SoloNormales, &error);
    if (fd < 0) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
      estado = std::max<int>(estado, ArchivoInaccesible);
      continue;
    }
    Temario::Revisor revisor;
    LectorRegistros lector(fd, true);
    LectorRegistros::Trozo t;
    while (lector.Siguiente(t)) {
      // The Revisor numbers questions by its running count, so the zero records have to be counted
      // before the records of the same piece.
      revisor.RegistrosCero(t.ceros);
      t.ParaCada([&](QByteArrayView reg) { revisor.Registro(reg); });
    }
    // Descriptor 0 is standard input, which is not this order's to close.
    if (fd != 0) ::close(fd);
    // After a read error nothing found in the file is printed, since the check covered only part
    // of it.
    if (lector.Errno() != 0) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, Descripcion(lector.Errno())));
      estado = std::max<int>(estado, ArchivoInaccesible);
      continue;
    }
    const Temario::Revision rev = revisor.Terminar(lector.Cola());
    for (const Temario::Problema& p : rev.problemas) {
      QString donde = nombre;
      if (p.pregunta > 0) donde += QStringLiteral(": pregunta %1").arg(p.pregunta);
      static const char* const campos[] = {"enunciado", "correcta", "falsa uno", "falsa dos"};
      if (p.columna > 0) donde += QStringLiteral(", %1").arg(QLatin1String(campos[p.columna - 1]));
      Decir(stdout, donde + QStringLiteral(": ") + p.texto);
    }
    // Only the first problems are kept, but all are counted: 130 found with 100 kept would say 30
    // more.
    if (rev.numProblemas > rev.problemas.size())
      Decir(stdout,
            QStringLiteral("%1: ... y %2 problemas más.").arg(nombre).arg(rev.numProblemas - rev.problemas.size()));
    for (const QString& x : rev.avisos) Decir(stdout, nombre + QStringLiteral(": ") + x);
    if (rev.numProblemas == 0) {
      Decir(stdout, QStringLiteral("%1: %2, bien.").arg(nombre, Preguntas(rev.preguntas)));
    } else {
      Decir(stdout, QStringLiteral("%1: %2, con %3.")
                        .arg(nombre, Preguntas(rev.preguntas),
                             rev.numProblemas == 1 ? QStringLiteral("1 problema")
                                                   : QStringLiteral("%1 problemas").arg(rev.numProblemas)));
      estado = std::max<int>(estado, Fallos);
    }
    // File by file: what was found stays told whatever comes after.
    if (std::fflush(stdout) != 0) return Acabar(estado);
  }
  return estado;
}
