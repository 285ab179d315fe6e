#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/Unidades.h"

// The folders named by ZORVAL_UNIDAD_A / _B when set. Otherwise A is /media/floppy0 and B
// /media/floppy1 while a diskette is mounted there; a letter without a diskette goes to the
// memories (USB sticks, memory cards) that the desktop mounted for this user, in the order of
// their names. A folder counts as a drive only while a file system is mounted on it, so a
// backup never lands in the empty mount folder of the system disk.
class UnidadesSistema : public Unidades {
 public:
  std::unique_ptr<DestinoCopia> Abrir(const QString& letra, const QStringList& temarios) override;

  // Removes what an interrupted backup left in the drive folder: only names of the backup's
  // own temporary pattern, regular files that no running backup is writing.
  static void QuitarRestos(const QByteArray& carpeta);
  // Whether a name is one of the backup's temporary copies.
  static bool EsTemporal(const QByteArray& nombre);

  // The folder of the drive, or "" when the drive is not available.
  static QString CarpetaDeUnidad(const QString& letra);
  // Whether a volume is mounted at carpeta itself (a drive folder with nothing in it is not).
  static bool EsPuntoDeMontaje(const QString& carpeta);
  // The mount folders of the memories the desktop mounted for this user
  // (/media/USER/NAME, /run/media/USER/NAME), in the order they take the free letters.
  static QStringList Memorias();
};
