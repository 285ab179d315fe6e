// SPDX-License-Identifier: GPL-3.0-or-later
// A record from any bytes, and the file slot over a file of any bytes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Propiedad.h"
#include "formato/RanuraArchivo.h"
#include "formato/RegPregunta.h"

namespace {
const QByteArray kBlancos(LongRegistro, ' ');

QByteArray Trozo(const QByteArray& b, qsizetype desde) {
  QByteArray t = b.mid(desde, LongRegistro);
  return t + QByteArray(LongRegistro - t.size(), ' ');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const QByteArray bytes(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));

  // A record read from bytes is written back byte for byte; a short one is filled with blanks.
  const RegPregunta r = RegPregunta::DesdeBytes(bytes);
  for (const QString* c : {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2}) PROPIEDAD(c->size() == LongCampo);
  PROPIEDAD(r.ABytes() == Trozo(bytes, 0));

  // The same bytes as a syllabus file: whole records only, each read as stored, the tail
  // ignored, a read past the end blank, and a record written back leaves the file as it was.
  // In memory where there is a tmpfs: the slot syncs every record it writes.
  static QTemporaryDir carpeta(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                   ? QStringLiteral("/dev/shm/zorval-fuzz-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/zorval-fuzz-XXXXXX"));
  const QString ruta = carpeta.filePath(QStringLiteral("f.pre"));
  {
    QFile f(ruta);
    PROPIEDAD(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    PROPIEDAD(f.write(bytes) == bytes.size());
  }
  RanuraArchivo ranura;
  ranura.Abrir(ruta);
  const std::int64_t registros = ranura.NumRegistros();
  PROPIEDAD(registros == static_cast<std::int64_t>(n) / LongRegistro);
  for (std::int64_t k = 1; k <= registros; ++k)
    PROPIEDAD(ranura.Leer(k).ABytes() == bytes.mid((k - 1) * LongRegistro, LongRegistro));
  PROPIEDAD(ranura.Leer(registros + 1).ABytes() == Trozo(bytes, registros * LongRegistro));
  if (registros > 0) ranura.Escribir(registros, ranura.Leer(registros));
  ranura.Cerrar();
  QFile f(ruta);
  PROPIEDAD(f.open(QIODevice::ReadOnly));
  PROPIEDAD(f.readAll() == bytes);
  return 0;
}
