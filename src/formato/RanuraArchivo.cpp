// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/RanuraArchivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "formato/Errores.h"

RanuraArchivo::~RanuraArchivo() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
bool TerminaEnPre(const QByteArray& ruta) { return ruta.toLower().endsWith(".pre"); }

// Opens the target of the link at ruta, never waiting; for writing only when the target is a
// regular file named as a syllabus and can be written.
int AbrirEnlace(const QByteArray& ruta) {
  const int fd = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fd;  // the caller rejects it
  const QByteArray propio = "/proc/self/fd/" + QByteArray::number(fd);
  char destino[4096];
  const ssize_t n = ::readlink(propio.constData(), destino, sizeof destino);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof destino) || !TerminaEnPre(QByteArray(destino, n))) return fd;
  // The same file again, for writing: reopened through the descriptor, not the name.
  const int escritura = ::open(propio.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (escritura < 0) return fd;
  ::close(fd);
  return escritura;
}
}  // namespace

void RanuraArchivo::Abrir(const QString& ruta) {
  if (fd_ >= 0) throw ErrorPlataforma(Err::ArchivoYaAbierto);
  const QByteArray nativo = QFile::encodeName(ruta);
  if (nativo.isEmpty() || nativo.contains('\0')) throw ErrorPlataforma(Err::NombreONumeroArchivo);
  bool creado = false;
  int fd = -1;
  for (int intento = 0; fd < 0 && intento < 3; ++intento) {
    fd = ::open(nativo.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno == ENOENT) {
      // O_EXCL never follows a link, so a dangling link fails here instead of making a file elsewhere.
      fd = ::open(nativo.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd >= 0) {
        creado = true;
        break;
      }
      if (errno != EEXIST) break;
      struct stat l {};
      if (::lstat(nativo.constData(), &l) == 0 && S_ISLNK(l.st_mode)) {
        errno = ELOOP;  // a link to nothing: no file is made through it
        break;
      }
      continue;  // made by someone else meanwhile: open that one
    }
    if (errno == ELOOP) {
      struct stat l {};
      if (::lstat(nativo.constData(), &l) == 0 && S_ISLNK(l.st_mode)) {
        fd = AbrirEnlace(nativo);
        if (fd < 0 && errno == ENOENT) errno = ELOOP;
      }
      break;
    }
    if (errno == EACCES || errno == EROFS) {
      const int primero = errno;
      fd = ::open(nativo.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) errno = primero;
    }
    break;
  }
  if (fd < 0) LanzarDesdeErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ErrorPlataforma(Err::AccesoRuta);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  nombre_ = nativo;
  carpetaCreada_.clear();
  if (creado) {
    const qsizetype barra = nativo.lastIndexOf('/');
    carpetaCreada_ = barra < 0 ? QByteArray(".") : barra == 0 ? QByteArray("/") : nativo.left(barra);
  }
}

std::int64_t RanuraArchivo::Longitud() const {
  if (fd_ < 0) throw ErrorPlataforma(Err::NombreONumeroArchivo);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) LanzarDesdeErrno(errno);
  return st.st_size;
}

RegPregunta RanuraArchivo::Leer(std::int64_t n) const {
  if (fd_ < 0) throw ErrorPlataforma(Err::NombreONumeroArchivo);
  if (n < 1) throw ErrorPlataforma(63);  // bad record number
  QByteArray b(LongRegistro, ' ');
  std::int64_t hecho = 0;
  while (hecho < LongRegistro) {
    const ssize_t r = ::pread(fd_, b.data() + hecho, static_cast<size_t>(LongRegistro - hecho),
                              static_cast<off_t>(InicioCampo(n - 1, 0) + hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      LanzarDesdeErrno(errno);
    }
    if (r == 0) break;  // past the end: the rest stays blank
    hecho += r;
  }
  return RegPregunta::DesdeBytes(b);
}

void RanuraArchivo::Escribir(std::int64_t n, const RegPregunta& reg) {
  if (fd_ < 0) throw ErrorPlataforma(Err::NombreONumeroArchivo);
  if (n < 1) throw ErrorPlataforma(63);
  const QByteArray b = reg.ABytes();
  std::int64_t hecho = 0;
  while (hecho < LongRegistro) {
    const ssize_t r = ::pwrite(fd_, b.constData() + hecho, static_cast<size_t>(LongRegistro - hecho),
                               static_cast<off_t>(InicioCampo(n - 1, 0) + hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) throw ErrorPlataforma(Err::PermisoDenegado);  // opened for reading alone
      LanzarDesdeErrno(errno);
    }
    hecho += r;
  }
  if (::fsync(fd_) != 0) LanzarDesdeErrno(errno);
  if (!carpetaCreada_.isEmpty()) {
    const int dir = ::open(carpetaCreada_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) LanzarDesdeErrno(errno);
    const bool fallo = ::fsync(dir) != 0 && errno != EINVAL;
    const int e = errno;
    ::close(dir);
    if (fallo) LanzarDesdeErrno(e);
    carpetaCreada_.clear();
  }
  // Saved only where the name still leads: a file put in its place meanwhile (an import, a
  // restore) would leave the record in a file nobody can open any more.
  if (!NombreLlevaAlArchivo()) throw ErrorPlataforma(Err::ArchivoNoEncontrado);
}

bool RanuraArchivo::NombreLlevaAlArchivo() const {
  struct stat abierto {
  }, nombre{};
  if (::fstat(fd_, &abierto) != 0) return false;
  // Followed, as the slot follows a link to a syllabus.
  if (::stat(nombre_.constData(), &nombre) != 0) return false;
  return nombre.st_dev == abierto.st_dev && nombre.st_ino == abierto.st_ino;
}

void RanuraArchivo::Recortar(std::int64_t longitud) noexcept {
  if (fd_ < 0 || longitud < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size <= longitud) return;
  if (::ftruncate(fd_, static_cast<off_t>(longitud)) == 0) ::fsync(fd_);
}

void RanuraArchivo::Cerrar() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  carpetaCreada_.clear();
  nombre_.clear();
  if (::close(fd) != 0 && errno != EINTR) LanzarDesdeErrno(errno);
}
