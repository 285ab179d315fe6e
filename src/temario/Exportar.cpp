// SPDX-License-Identifier: GPL-3.0-or-later
// exportar: a syllabus as CSV or as GIFT for a question bank, to the standard output, a pipe
// or a new file.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>

#include "temario/Archivos.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCsv.h"
#include "temario/EscritorGift.h"
#include "temario/LectorRegistros.h"
#include "temario/Mensajes.h"
#include "temario/Ordenes.h"

using namespace Mensajes;

int Ordenes::Exportar(const Argumentos& a) {
  if (a.archivos.isEmpty() || a.archivos.size() > 2)
    return UsoMal(QStringLiteral("exportar necesita TEMARIO.pre y, si se quiere, SALIDA.csv."));
  if (a.Valor(QStringLiteral("formato")) == QStringLiteral("aiken"))
    return UsoMal(QStringLiteral("exportar escribe CSV o GIFT, no Aiken."));
  const bool gift = a.Valor(QStringLiteral("formato")) == QStringLiteral("gift");
  const char sep = a.Valor(QStringLiteral("separador")) == QStringLiteral(";") ? ';' : ',';
  const bool reemplazar = a.Tiene(QStringLiteral("reemplazar"));
  QString error;
  const int entrada =
      Archivos::AbrirLectura(Archivos::Encontrar(a.archivos[0]), Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(a.archivos[0], error));
    return ArchivoInaccesible;
  }
  // What comprobar counts in a moment, exportar would read for minutes: a hole is no syllabus
  // the program wrote, and nothing is written from it.
  qsizetype primero = 0;
  if (const qsizetype huecos = LectorRegistros::EnHuecos(entrada, &primero)) {
    Error(QStringLiteral("%1: %2 (la primera, la %3) están en huecos del archivo: solo bytes NUL, que ZORVAL no "
                         "escribe; no se ha exportado nada. Véalo con «zorval-temario comprobar».")
              .arg(a.archivos[0], Preguntas(huecos))
              .arg(primero));
    if (entrada != 0) ::close(entrada);
    return Fallos;
  }
  Archivos::Salida salida;
  if (const int e = salida.Abrir(a.archivos.size() == 2 ? a.archivos[1] : QStringLiteral("-"), reemplazar, &error)) {
    Error(error);
    return e;
  }
  Temario::Revisor revisor;
  // For a question bank: the syllabus in a category of its name, each question titled with it,
  // numbered with as many digits as the last one needs so that the bank lists them in order.
  QString nombre;
  int cifras = 1;
  qsizetype falsaVacia = 0, primeraVacia = 0;
  if (gift) {
    nombre = QFileInfo(Archivos::Encontrar(a.archivos[0])).fileName();
    if (nombre.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive)) nombre.chop(4);
    struct stat st {};
    if (::fstat(entrada, &st) == 0)
      cifras = static_cast<int>(QString::number(std::max<qint64>(st.st_size / LongRegistro, 1)).size());
  }
  Gift::Escritor escritor(nombre, cifras);
  const qsizetype maximo = gift ? escritor.Maximo() : Temario::kMaxFilaCsv;
  // The text written through a pointer and given out once it passes kLote: room for that and
  // one question more.
  constexpr qsizetype kLote = 1 << 16;
  const QByteArray categoria = gift ? Gift::Categoria(nombre) : QByteArray();
  const std::unique_ptr<char[]> texto(new char[static_cast<size_t>(std::max(kLote, categoria.size()) + maximo)]);
  char* const inicio = texto.get();
  char* o = inicio;
  std::memcpy(o, categoria.constData(), static_cast<size_t>(categoria.size()));
  o += categoria.size();
  bool escrito = true;
  const auto dar = [&] {
    if (escrito) escrito = salida.Escribir(QByteArray::fromRawData(inicio, o - inicio));
    o = inicio;
  };
  LectorRegistros lector(entrada, false);
  LectorRegistros::Trozo t;
  while (escrito && lector.Siguiente(t)) {
    t.ParaCada([&](QByteArrayView reg) {
      Temario::Campo campos[4];
      if (gift) {
        const qsizetype numero = revisor.Preguntas() + 1;
        o = escritor.Registro(o, reg.data(), numero, campos);
        if ((campos[2].largo == 0 || campos[3].largo == 0) && falsaVacia++ == 0) primeraVacia = numero;
      } else {
        o = Temario::RegistroACsv(o, reg.data(), sep, campos);
      }
      revisor.Registro(campos);
      if (o - inicio >= kLote) dar();
    });
  }
  if (entrada != 0) ::close(entrada);
  if (lector.Errno() != 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(a.archivos[0], Descripcion(lector.Errno())));
    return ArchivoInaccesible;
  }
  dar();
  const Temario::Revision rev = revisor.Terminar(lector.Cola());
  if (const int e = salida.Terminar(reemplazar, &error)) {
    Error(error);
    return e;
  }
  if (rev.numProblemas > 0)
    Aviso(QStringLiteral("%1 tiene cosas que ZORVAL no escribe; el CSV puede no dar el mismo temario. "
                         "Véalas con «zorval-temario comprobar».")
              .arg(a.archivos[0]));
  if (falsaVacia > 0)
    Aviso(QStringLiteral("%1: %2 una respuesta falsa vacía (la primera, la pregunta %3): se escribe vacía («~»), y "
                         "en Moodle la pregunta puede quedar con menos respuestas.")
              .arg(a.archivos[0], falsaVacia == 1 ? QStringLiteral("1 pregunta tiene")
                                                  : QStringLiteral("%1 preguntas tienen").arg(falsaVacia))
              .arg(primeraVacia));
  if (!salida.EsEstandar())
    Decir(stdout, QStringLiteral("%1 exportadas a %2.").arg(Preguntas(rev.preguntas), salida.Nombre()));
  return Bien;
}
