#include "platform/UnidadesSistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <QStorageInfo>

#include "formato/Carpeta.h"
#include "formato/Errores.h"

namespace {
// Closes a descriptor once, keeping errno of the failure that is being reported.
void CerrarCallado(int& fd) {
  if (fd < 0) return;
  const int guardado = errno;
  ::close(fd);
  errno = guardado;
  fd = -1;
}

// ".zorval." and six letters or digits: the temporary names of a backup's copies.
bool EsTemporal(const QByteArray& n) {
  if (n.size() != 14 || !n.startsWith(".zorval.")) return false;
  return std::all_of(n.begin() + 8, n.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

void EscribirTodo(int fd, const char* datos, ssize_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, datos, static_cast<size_t>(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      LanzarDesdeErrno(errno);
    }
    datos += w;
    n -= w;
  }
}
}  // namespace

bool UnidadesSistema::EsPuntoDeMontaje(const QString& carpeta) {
  const QStorageInfo volumen(carpeta);
  return volumen.isValid() && volumen.rootPath() == QFileInfo(carpeta).canonicalFilePath();
}

QString UnidadesSistema::CarpetaDeUnidad(const QString& letra) {
  const bool esA = letra.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
  const bool esB = letra.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0;
  if (!esA && !esB) return {};
  const QString nombrada = qEnvironmentVariable(esA ? "ZORVAL_UNIDAD_A" : "ZORVAL_UNIDAD_B");
  if (!nombrada.isEmpty()) {
    const QFileInfo fi(nombrada);
    return fi.isDir() ? fi.absoluteFilePath() : QString();
  }
  // Resolve links: the mount table names the real folder.
  const QString real = QFileInfo(QString::fromLatin1(esA ? "/media/floppy0" : "/media/floppy1")).canonicalFilePath();
  if (real.isEmpty()) return {};
  return EsPuntoDeMontaje(real) ? real : QString();
}

void UnidadesSistema::QuitarRestos(const QByteArray& carpeta) {
  DIR* d = ::opendir(carpeta.constData());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (!EsTemporal(n)) continue;
    const QByteArray ruta = carpeta + '/' + n;
    const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // A copy being written holds its lock; a left-over one has no writer any more.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(ruta.constData());
    ::close(fd);
  }
  ::closedir(d);
}

void UnidadesSistema::Copiar(const QString& origen, const QString& letra, const QString& nombre,
                             const QStringList& copiados) {
  const QString carpeta = CarpetaDeUnidad(letra);
  if (carpeta.isEmpty()) throw ErrorPlataforma(Err::DispositivoNoDisponible);
  const QByteArray raiz = ::Carpeta::Nativo(carpeta);

  // Never waits on a pipe or a device, and copies only a regular file.
  int fuente = ::open(::Carpeta::Nativo(origen).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fuente < 0) LanzarDesdeErrno(errno);
  struct stat st {};
  if (::fstat(fuente, &st) != 0) {
    CerrarCallado(fuente);
    LanzarDesdeErrno(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    CerrarCallado(fuente);
    throw TemarioNoCopiado(TemarioNoCopiado::Motivo::NoRegular);
  }
  ::fcntl(fuente, F_SETFL, ::fcntl(fuente, F_GETFL) & ~O_NONBLOCK);

  // Each syllabus goes to its own name. An older copy in another letter case is the same
  // syllabus to the user and is replaced, unless the program folder holds twins (names that
  // differ only in case), whose copies each keep their own spelling.
  QString nombreDestino = nombre;
  const QString otraForma = ::Carpeta::Buscar(carpeta, nombre);
  if (!otraForma.isEmpty() && otraForma != nombre && !copiados.contains(otraForma)) {
    const QStringList vecinos = QDir(QFileInfo(origen).absolutePath()).entryList(QDir::Files | QDir::System);
    if (vecinos.filter(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(nombre)),
                                          QRegularExpression::CaseInsensitiveOption))
            .size() < 2)
      nombreDestino = otraForma;
  }
  const QByteArray destino = raiz + '/' + ::Carpeta::Nativo(nombreDestino);
  // A drive that folds letter case may make it the name of one copied earlier in this backup:
  // that copy is kept and this one is not made.
  struct stat ya {};
  if (::stat(destino.constData(), &ya) == 0) {
    for (const QString& anterior : copiados) {
      struct stat a {};
      if (anterior == nombre || ::stat((raiz + '/' + ::Carpeta::Nativo(anterior)).constData(), &a) != 0) continue;
      if (a.st_dev == ya.st_dev && a.st_ino == ya.st_ino) {
        CerrarCallado(fuente);
        throw TemarioNoCopiado(TemarioNoCopiado::Motivo::NombreOcupado, anterior);
      }
    }
  }

  QuitarRestos(raiz);
  // The copy goes to a short hidden temporary name and replaces the old file only when complete,
  // so a failure leaves neither a truncated syllabus nor a destroyed older copy.
  QByteArray temporal = raiz + "/.zorval.XXXXXX";
  int copia = ::mkostemp(temporal.data(), O_CLOEXEC);
  if (copia < 0) {
    CerrarCallado(fuente);
    LanzarDesdeErrno(errno);
  }
  ::flock(copia, LOCK_EX | LOCK_NB);  // tells another backup that this one is not a left-over
  try {
    // At most the size the file had when its copy started: a file that grows meanwhile
    // cannot fill the drive.
    std::int64_t quedan = st.st_size;
    char bloque[65536];
    while (quedan > 0) {
      const ssize_t n = ::read(fuente, bloque, static_cast<size_t>(std::min<std::int64_t>(quedan, sizeof bloque)));
      if (n < 0) {
        if (errno == EINTR) continue;
        LanzarDesdeErrno(errno);
      }
      if (n == 0) break;
      EscribirTodo(copia, bloque, n);
      quedan -= n;
    }
    ::fchmod(copia, st.st_mode & 07777);  // some drives keep no permissions; not an error
    if (::fsync(copia) != 0) LanzarDesdeErrno(errno);
    const int r = ::close(copia);
    copia = -1;
    if (r != 0) LanzarDesdeErrno(errno);
    if (::rename(temporal.constData(), destino.constData()) != 0) LanzarDesdeErrno(errno);
  } catch (...) {
    CerrarCallado(copia);
    CerrarCallado(fuente);
    ::unlink(temporal.constData());
    throw;
  }
  CerrarCallado(fuente);

  // The new name must be on the diskette too before the user takes it out.
  int dir = ::open(raiz.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool fallo = ::fsync(dir) != 0 && errno != EINVAL && errno != EROFS;
    const int e = errno;
    ::close(dir);
    if (fallo) LanzarDesdeErrno(e);
  }
}
