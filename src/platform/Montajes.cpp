// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Montajes.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <map>
#include <vector>

namespace {
// An entry of /proc/self/mountinfo.
struct Montaje {
  // punto and fuente are kept with their escapes undone, tipo as it stands in the table.
  QByteArray punto, tipo, fuente;
  unsigned mayor = 0, menor = 0;
};

// Keeps the order of the table, on which Memorias relies to let a later mount hide an earlier one.
// Empty if the table cannot be opened.
std::vector<Montaje> LeerMontajes() {
  std::vector<Montaje> r;
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return r;
  for (const QByteArray& linea : f.readAll().split('\n')) {
    const QList<QByteArray> campos = linea.split(' ');
    // A varying number of optional fields comes before the "-", so type and source are counted
    // from it. In "36 35 8:17 / /media/USER/USB rw shared:1 - vfat /dev/sdb1 rw" it is field 7,
    // the type 8 and the source 9.
    const qsizetype guion = campos.indexOf("-");
    if (campos.size() < 5 || guion < 0 || guion + 2 >= campos.size()) continue;
    Montaje m;
    const QList<QByteArray> numeros = campos[2].split(':');
    if (numeros.size() != 2) continue;
    m.mayor = numeros[0].toUInt();
    m.menor = numeros[1].toUInt();
    // Undone only after the split: a blank inside a folder name would otherwise break the line
    // into wrong fields.
    m.punto = Montajes::SinEscapes(campos[4]);
    m.tipo = campos[guion + 1];
    m.fuente = Montajes::SinEscapes(campos[guion + 2]);
    r.push_back(m);
  }
  return r;
}

QByteArray LeerLinea(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// A medium one takes away: a USB or memory-card device, a disk the kernel marks removable, or
// an image file the user mounted (a loop device). Not the machine's own disks, and nothing
// without a block device (memory, network and system file systems).
bool EsExtraible(const Montaje& m) {
  dev_t dispositivo = makedev(m.mayor, m.menor);
  struct stat st {};
  // The number of the source device wins over that of the table, because some file systems (btrfs
  // for one) show an anonymous number there that has no entry under /sys/dev/block.
  if (m.fuente.startsWith("/dev/") && ::stat(m.fuente.constData(), &st) == 0 && S_ISBLK(st.st_mode))
    dispositivo = st.st_rdev;
  const QString sys = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(dispositivo)).arg(minor(dispositivo)))
                          .canonicalFilePath();
  if (sys.isEmpty()) return false;
  if (Montajes::ExtraiblePorSuRuta(sys)) return true;
  // The kernel keeps "removable" with the whole disk, so for a partition such as
  // .../block/sdb/sdb1 the parent folder .../block/sdb is asked.
  const QString disco = QFileInfo::exists(sys + QLatin1String("/partition")) ? QFileInfo(sys).path() : sys;
  return LeerLinea(disco + QLatin1String("/removable")) == "1";
}

QByteArray NombreDeUsuario() {
  // The name is copied at once, since getpwuid returns static storage that a later call may
  // overwrite.
  if (const passwd* p = ::getpwuid(::geteuid())) return QByteArray(p->pw_name);
  return qgetenv("USER");
}
}  // namespace

namespace Montajes {

QByteArray SinEscapes(const QByteArray& s) {
  QByteArray r;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // A backslash without three octal digits after it is kept as it is. In "MI\040USB" the digits
    // at 3 to 5 give 32, a blank, and the loop goes on at index 6.
    if (s[i] == '\\' && i + 3 < s.size()) {
      bool ok = false;
      const int v = s.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        r += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

bool ExtraiblePorSuRuta(const QString& sys) {
  return sys.contains(QLatin1String("/usb")) || sys.contains(QLatin1String("/mmc")) ||
         sys.contains(QLatin1String("/virtual/block/loop"));
}

bool EsPuntoDeMontaje(const QString& carpeta) {
  const QStorageInfo volumen(carpeta);
  // An unmounted folder belongs to the volume around it, whose root is another path, so the two
  // differ. Both sides must be free of links to compare equal.
  return volumen.isValid() && volumen.rootPath() == QFileInfo(carpeta).canonicalFilePath();
}

QStringList Memorias() {
  const QByteArray usuario = NombreDeUsuario();
  if (usuario.isEmpty()) return {};
  const QByteArray padres[] = {"/media/" + usuario, "/run/media/" + usuario};
  // The last mount on a folder is the one seen there.
  std::map<QByteArray, Montaje> vistos;
  for (const Montaje& m : LeerMontajes()) {
    const qsizetype barra = m.punto.lastIndexOf('/');
    // Passes over "/" and folders directly below it; neither can lie in one of the two parents.
    if (barra <= 0 || barra + 1 >= m.punto.size()) continue;
    const QByteArray padre = m.punto.left(barra);
    if (padre == padres[0] || padre == padres[1]) vistos[m.punto] = m;
  }
  std::vector<std::pair<QByteArray, QByteArray>> memorias;  // (name, folder)
  // Judged only now, when each folder has its final mount, so a hidden one does not count.
  for (const auto& [punto, m] : vistos)
    if (EsExtraible(m)) memorias.emplace_back(punto.mid(punto.lastIndexOf('/') + 1), punto);
  // The map is ordered by full path; this orders by name first, and by folder where both parents
  // hold the same name.
  std::sort(memorias.begin(), memorias.end());
  QStringList r;
  for (const auto& par : memorias) r << QFile::decodeName(par.second);
  return r;
}

QString CarpetaDeUnidad(const QString& letra) {
  const bool esA = letra.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
  const bool esB = letra.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0;
  if (!esA && !esB) return {};
  const QString nombrada = qEnvironmentVariable(esA ? "ZORVAL_UNIDAD_A" : "ZORVAL_UNIDAD_B");
  if (!nombrada.isEmpty()) {
    const QFileInfo fi(nombrada);
    // A folder named by the user need not be a mount point. If it is not a folder the drive is
    // unavailable, with no fallback to diskettes or memories.
    return fi.isDir() ? fi.absoluteFilePath() : QString();
  }
  // Resolve links: the mount table names the real folder.
  auto disquete = [](const char* carpeta) {
    const QString real = QFileInfo(QString::fromLatin1(carpeta)).canonicalFilePath();
    return !real.isEmpty() && EsPuntoDeMontaje(real) ? real : QString();
  };
  const QString a = disquete("/media/floppy0");
  const QString b = disquete("/media/floppy1");
  if (esA && !a.isEmpty()) return a;
  if (esB && !b.isEmpty()) return b;
  // The letters that no diskette holds go to the memories, in order.
  const QStringList memorias = Memorias();
  // A takes the first memory. B takes the second, or the first when a diskette already serves A:
  // with FOTOS and USB mounted and no diskettes, A is FOTOS and B is USB.
  const qsizetype cual = esA || !a.isEmpty() ? 0 : 1;
  return cual < memorias.size() ? memorias[cual] : QString();
}

}  // namespace Montajes
