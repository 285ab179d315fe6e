#pragma once
#include "platform/Unidades.h"

// A is /media/floppy0 and B /media/floppy1, or the folders named by ZORVAL_UNIDAD_A / _B.
// A default folder counts as a drive only while a file system is mounted on it, so a
// backup never lands in the empty mount folder of the system disk.
class UnidadesSistema : public Unidades {
 public:
  void Copiar(const QString& origen, const QString& letra, const QString& nombre,
              const QStringList& copiados = {}) override;
  // Removes what an interrupted backup left in carpeta: only names of the program's own
  // temporary pattern, regular files that no running copy is writing.
  static void QuitarRestos(const QByteArray& carpeta);

  // The folder of the drive, or "" when the drive is not available.
  static QString CarpetaDeUnidad(const QString& letra);
  // Whether a volume is mounted at carpeta itself (a drive folder with nothing in it is not).
  static bool EsPuntoDeMontaje(const QString& carpeta);
};
