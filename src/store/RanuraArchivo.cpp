/*
 * Keeps one syllabus file open at a time and reads or writes it as fixed-length records numbered
 * from 1. Abrir must come before the other operations, which throw on a closed slot, except
 * Cerrar, which then does nothing. System failures come out as ErrorPlataforma.
 */
#include "store/RanuraArchivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/Errores.h"

// A failed close goes unreported here; Cerrar reports it.
RanuraArchivo::~RanuraArchivo() {
  if (fd_ >= 0) ::close(fd_);
}

void RanuraArchivo::Abrir(const QString& ruta) {
  if (fd_ >= 0) throw ErrorPlataforma(Err::ArchivoYaAbierto);
  const QByteArray nativo = QFile::encodeName(ruta);
  if (nativo.isEmpty() || nativo.contains('\0')) throw ErrorPlataforma(Err::NombreONumeroArchivo);
  int fd = ::open(nativo.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A file that may not be written is still opened for reading. If that fails too, the first error
  // is the one reported.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int primero = errno;
    fd = ::open(nativo.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) errno = primero;
  }
  if (fd < 0) LanzarDesdeErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ErrorPlataforma(Err::AccesoRuta);
  }
  // Set only after the checks, so a failed Abrir leaves the slot closed.
  fd_ = fd;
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
  // pread may return less than asked, so the loop goes on from hecho. Record 3 starts at byte 2 *
  // LongRegistro.
  while (hecho < LongRegistro) {
    const ssize_t r = ::pread(fd_, b.data() + hecho, static_cast<size_t>(LongRegistro - hecho),
                              static_cast<off_t>((n - 1) * LongRegistro + hecho));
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
                               static_cast<off_t>((n - 1) * LongRegistro + hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) throw ErrorPlataforma(Err::PermisoDenegado);  // opened for reading alone
      LanzarDesdeErrno(errno);
    }
    hecho += r;
  }
  // Success is reported only once the system has synced the record.
  if (::fsync(fd_) != 0) LanzarDesdeErrno(errno);
}

void RanuraArchivo::Cerrar() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so even after a failed close the destructor does not close the
  // descriptor again.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) LanzarDesdeErrno(errno);
}
