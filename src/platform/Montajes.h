// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the drives A: and B: are on this system. The folders named by ZORVAL_UNIDAD_A / _B
// when set. Otherwise A is /media/floppy0 and B /media/floppy1 while a diskette is mounted
// there; a letter without a diskette goes to the memories (USB sticks, memory cards) that the
// desktop mounted for this user, in the order of their names. A folder counts as a drive only
// while a file system is mounted on it, so a backup never lands in the empty mount folder of
// the system disk.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Montajes {
// The folder of the drive, or "" when the drive is not available.
QString CarpetaDeUnidad(const QString& letra);
// Whether a volume is mounted at carpeta itself (a drive folder with nothing in it is not).
bool EsPuntoDeMontaje(const QString& carpeta);
// The mount folders of the memories the desktop mounted for this user
// (/media/USER/NAME, /run/media/USER/NAME), in the order they take the free letters.
QStringList Memorias();

// A block device's own folder under /sys/devices says it is taken away: a USB or memory-card
// device, or a loop device (an image file the user mounted). Others are removable only where
// the kernel marks their disk so.
bool ExtraiblePorSuRuta(const QString& rutaSys);
// A field of the mount table with its octal escapes (\040 for a blank) undone.
QByteArray SinEscapes(const QByteArray& campo);
}  // namespace Montajes
