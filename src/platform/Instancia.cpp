#include "platform/Instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>

Instancia::Instancia(const QString& carpetaPrograma) : carpeta_(carpetaPrograma) {}

Instancia::~Instancia() { Soltar(); }

Instancia::Resultado Instancia::Intentar(const QByteArray& ruta) {
  // Never through a link: the lock is made in its own folder or not at all.
  int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  // A lock file this user may not write (a shared or read-only folder) can still be locked.
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Resultado::NoSePuede;  // a folder or a link in the way, a read-only folder
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Resultado::NoSePuede;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? Resultado::Ocupado : Resultado::NoSePuede;
  }
  // The copy that held it may have removed the file between the open and the lock: then
  // this lock is on a file no one else can find, and the look-up starts again.
  struct stat ahora {};
  if (::stat(ruta.constData(), &ahora) != 0 || ahora.st_ino != st.st_ino || ahora.st_dev != st.st_dev) {
    ::close(fd);
    return Intentar(ruta);
  }
  // Its process number first, as tools that look for a running copy read it.
  const QByteArray contenido =
      QByteArray::number(::getpid()) + "\nzorval\n" + QSysInfo::machineHostName().toUtf8() + "\n";
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR && ::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, contenido.constData(), contenido.size(), 0);
  }
  fd_ = fd;
  ruta_ = ruta;
  return Resultado::Tomado;
}

bool Instancia::Adquirir() {
  if (fd_ >= 0) return true;
  // Hidden, so the chooser never lists it; where the program folder cannot hold it, the
  // runtime folder holds one named after the program folder.
  QString tmp = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (tmp.isEmpty()) tmp = QDir::tempPath();
  const QByteArray clave =
      QCryptographicHash::hash(QDir(carpeta_).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  const QString rutas[] = {QDir(carpeta_).filePath(QStringLiteral(".zorval.lock")),
                           QDir(tmp).filePath(QStringLiteral("zorval-%1.lock").arg(QString::fromLatin1(clave)))};
  for (const QString& ruta : rutas) {
    switch (Intentar(QFile::encodeName(ruta))) {
      case Resultado::Tomado: return true;
      case Resultado::Ocupado: return false;
      case Resultado::NoSePuede: break;
    }
  }
  return true;  // nowhere to keep a lock: do not refuse to start
}

void Instancia::Soltar() {
  if (fd_ < 0) return;
  ::unlink(ruta_.constData());  // while still locked, so no one takes the name in between
  ::close(fd_);
  fd_ = -1;
}
