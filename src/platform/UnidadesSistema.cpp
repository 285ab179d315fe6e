#include "platform/UnidadesSistema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/Carpeta.h"
#include "platform/Errores.h"

namespace {
// Mount points in mountinfo escape blank, tab, newline and backslash as \ooo.
QByteArray SinEscapes(const QByteArray& campo) {
  QByteArray r;
  for (qsizetype i = 0; i < campo.size(); ++i) {
    const auto octal = [&](qsizetype k) { return k < campo.size() && campo[k] >= '0' && campo[k] <= '7'; };
    if (campo[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      r += static_cast<char>(((campo[i + 1] - '0') << 6) | ((campo[i + 2] - '0') << 3) | (campo[i + 3] - '0'));
      i += 3;
      continue;
    }
    r += campo[i];
  }
  return r;
}

// Closes a descriptor once, keeping errno of the failure that is being reported.
void CerrarCallado(int& fd) {
  if (fd < 0) return;
  const int guardado = errno;
  ::close(fd);
  errno = guardado;
  fd = -1;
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

bool UnidadesSistema::MontadoEn(const QByteArray& mountinfo, const QString& carpeta) {
  const QByteArray buscado = QFile::encodeName(carpeta);
  for (const QByteArray& linea : mountinfo.split('\n')) {
    // id parent major:minor root mount-point options ...
    const QList<QByteArray> campos = linea.split(' ');
    if (campos.size() > 4 && SinEscapes(campos[4]) == buscado) return true;
  }
  return false;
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
  // Resolve links: mountinfo names the real folder.
  const QString real = QFileInfo(QString::fromLatin1(esA ? "/media/floppy0" : "/media/floppy1")).canonicalFilePath();
  if (real.isEmpty()) return {};
  QFile info(QStringLiteral("/proc/self/mountinfo"));
  if (!info.open(QIODevice::ReadOnly)) return {};
  return MontadoEn(info.readAll(), real) ? real : QString();
}

void UnidadesSistema::Copiar(const QString& origen, const QString& letra, const QString& nombre) {
  const QString carpeta = CarpetaDeUnidad(letra);
  if (carpeta.isEmpty()) throw ErrorPlataforma(Err::DispositivoNoDisponible);

  int fuente = ::open(QFile::encodeName(origen).constData(), O_RDONLY | O_CLOEXEC);
  if (fuente < 0) LanzarDesdeErrno(errno);
  struct stat st {};
  if (::fstat(fuente, &st) != 0) {
    CerrarCallado(fuente);
    LanzarDesdeErrno(errno);
  }

  // A file of that name in another letter case is the same file to the user: replace it.
  const QString destino = ::Carpeta::Resolver(carpeta, nombre);
  // The copy goes to a short hidden temporary name and replaces the old file only when complete,
  // so a failure leaves neither a truncated syllabus nor a destroyed older copy.
  QByteArray temporal = QFile::encodeName(QDir(carpeta).filePath(QStringLiteral(".zorval.XXXXXX")));
  int copia = ::mkostemp(temporal.data(), O_CLOEXEC);
  if (copia < 0) {
    CerrarCallado(fuente);
    LanzarDesdeErrno(errno);
  }
  try {
    char bloque[65536];
    for (;;) {
      const ssize_t n = ::read(fuente, bloque, sizeof bloque);
      if (n < 0) {
        if (errno == EINTR) continue;
        LanzarDesdeErrno(errno);
      }
      if (n == 0) break;
      EscribirTodo(copia, bloque, n);
    }
    ::fchmod(copia, st.st_mode & 07777);  // some drives keep no permissions; not an error
    if (::fsync(copia) != 0) LanzarDesdeErrno(errno);
    const int r = ::close(copia);
    copia = -1;
    if (r != 0) LanzarDesdeErrno(errno);
    if (::rename(temporal.constData(), QFile::encodeName(destino).constData()) != 0) LanzarDesdeErrno(errno);
  } catch (...) {
    CerrarCallado(copia);
    CerrarCallado(fuente);
    ::unlink(temporal.constData());
    throw;
  }
  CerrarCallado(fuente);

  // The new name must be on the diskette too before the user takes it out.
  int dir = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool fallo = ::fsync(dir) != 0 && errno != EINVAL && errno != EROFS;
    const int e = errno;
    ::close(dir);
    if (fallo) LanzarDesdeErrno(e);
  }
}
