// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/ArchivoEnCurso.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

namespace {
constexpr qsizetype kTrozo = 1 << 16;
constexpr char kPrefijoProceso[] = ".zorval-temario-";
constexpr char kPrefijoCerrojo[] = ".zorval-copia-";
constexpr char kSufijoCerrojo[] = ".tmp";

QByteArray NombreOculto(ArchivoEnCurso::Restos restos) {
  if (restos == ArchivoEnCurso::Restos::PorCerrojo)
    return kPrefijoCerrojo + QByteArray::number(QRandomGenerator::global()->generate64() | (1ULL << 63), 16) +
           kSufijoCerrojo;
  static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray n = kPrefijoProceso + QByteArray::number(::getpid()) + '-';
  for (int k = 0; k < 8; ++k) n += kLetras[QRandomGenerator::system()->bounded(62)];
  return n;
}

// The number of the process a PorProceso name was made by, or 0.
qint64 ProcesoDe(const QByteArray& n) {
  const qsizetype prefijo = sizeof kPrefijoProceso - 1;
  if (!n.startsWith(kPrefijoProceso)) return 0;
  const qsizetype guion = n.indexOf('-', prefijo);
  if (guion < 0) return 0;
  bool ok = false;
  const qint64 pid = n.mid(prefijo, guion - prefijo).toLongLong(&ok);
  return ok && pid > 0 ? pid : 0;
}

// Takes a flock on fd without ever blocking: while another process holds it, espera is asked
// whether to try again. Any failure but that one lets the caller go on, as a lock the file
// system does not keep.
bool Tomar(int fd, int op, const ArchivoEnCurso::Espera& espera) {
  for (;;) {
    if (::flock(fd, op | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (!espera || !espera()) {
      errno = EWOULDBLOCK;
      return false;
    }
  }
}

QByteArray Propio(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }
}  // namespace

ArchivoEnCurso::~ArchivoEnCurso() { Descartar(); }

bool ArchivoEnCurso::Fallar(int e) {
  errno_ = e;
  return false;
}

bool ArchivoEnCurso::EscribirTodo(int fd, const char* datos, qsizetype n) {
  while (n > 0) {
    const ssize_t r = ::write(fd, datos, static_cast<size_t>(n));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    datos += r;
    n -= r;
  }
  return true;
}

bool ArchivoEnCurso::Crear(const QByteArray& carpeta, mode_t modo, Permisos permisos) {
  const int fd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fallar(errno);
  carpetaPropia_ = true;
  return Crear(fd, modo, permisos);
}

bool ArchivoEnCurso::Crear(int carpeta, mode_t modo, Permisos permisos, bool sinNombre) {
  carpeta_ = carpeta;
  modo_ = modo;
  permisos_ = permisos;
  // The nameless file takes its name through /proc.
  static const bool conProc = ::access("/proc/self/fd", F_OK) == 0;
  if (sinNombre && conProc) {
    fd_ = ::openat(carpeta_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fallar(errno);
    sinNombre_ = fd_ >= 0;
    // Locked before it can have a name: no clean-up ever sees it unlocked.
    if (sinNombre_ && restos_ == Restos::PorCerrojo) ::flock(fd_, LOCK_EX | LOCK_NB);
  }
  if (fd_ < 0) {
    // Made and locked while the clean-up of other writers is held off.
    if (restos_ == Restos::PorCerrojo && !Tomar(carpeta_, LOCK_SH, espera_)) return Fallar(errno);
    for (int intento = 0; fd_ < 0 && intento < 10; ++intento) {
      temporal_ = NombreOculto(restos_);
      fd_ = ::openat(carpeta_, temporal_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    const int e = errno;
    if (restos_ == Restos::PorCerrojo) {
      if (fd_ >= 0) ::flock(fd_, LOCK_EX | LOCK_NB);
      ::flock(carpeta_, LOCK_UN);
    }
    if (fd_ < 0) {
      temporal_.clear();
      return Fallar(e);
    }
  }
  // A drive that keeps no modes at all (FAT through FUSE says ENOSYS) has nothing to refuse.
  if (::fchmod(fd_, modo_) != 0 && permisos_ == Permisos::Exigidos && errno != ENOSYS && errno != EOPNOTSUPP)
    return Fallar(errno);
  return true;
}

bool ArchivoEnCurso::Volcar() {
  if (!EscribirTodo(fd_, buf_.constData(), buf_.size())) return Fallar(errno);
  buf_.resize(0);  // keeps its room
  return true;
}

bool ArchivoEnCurso::Escribir(const char* datos, qsizetype n) {
  if (fd_ < 0 || terminado_) return Fallar(errno_ ? errno_ : EBADF);
  if (buf_.isEmpty() && n >= kTrozo) return EscribirTodo(fd_, datos, n) || Fallar(errno);
  if (buf_.capacity() < kTrozo) buf_.reserve(kTrozo);
  buf_.append(datos, n);
  return buf_.size() < kTrozo || Volcar();
}

bool ArchivoEnCurso::Nombrar() {
  const QByteArray propio = Propio(fd_);
  for (int intento = 0; intento < 10; ++intento) {
    temporal_ = NombreOculto(restos_);
    if (::linkat(AT_FDCWD, propio.constData(), carpeta_, temporal_.constData(), AT_SYMLINK_FOLLOW) == 0) {
      sinNombre_ = false;
      return true;
    }
    const int e = errno;
    temporal_.clear();
    if (e != EEXIST) return Fallar(e);
  }
  return Fallar(EEXIST);
}

bool ArchivoEnCurso::Terminar(Sincronia s) {
  if (terminado_ && errno_ == 0) return true;  // done already
  if (fd_ < 0) return Fallar(errno_ ? errno_ : EBADF);
  if (!Volcar()) return false;
  if (s == Sincronia::DelLlamador) {
    // Its writing to the disk starts now, without waiting: the caller's one sync of the whole
    // disk waits only for what is left, and no call waits long for many files at once.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    buf_.clear();
    buf_.squeeze();
  } else if (::fsync(fd_) != 0) {
    return Fallar(errno);
  }
  if (restos_ == Restos::PorProceso) {
    if (sinNombre_ && !Nombrar()) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fallar(errno);
  }
  terminado_ = true;
  return true;
}

ArchivoEnCurso::Colocado ArchivoEnCurso::Colocar(const QByteArray& ruta, bool reemplazar, Sincronia s) {
  if (!terminado_ || errno_ != 0 || carpeta_ < 0) {
    errno_ = errno_ ? errno_ : EBADF;
    return Colocado::Fallido;
  }
  const QByteArray nombre = ruta.mid(ruta.lastIndexOf('/') + 1);
  int r;
  if (sinNombre_ && !reemplazar) {
    // Named at once: nothing to replace.
    r = ::linkat(AT_FDCWD, Propio(fd_).constData(), carpeta_, nombre.constData(), AT_SYMLINK_FOLLOW);
  } else {
    if (sinNombre_ && !Nombrar()) return Colocado::Fallido;
    const char* t = temporal_.constData();
    if (reemplazar) {
      r = ::renameat(carpeta_, t, carpeta_, nombre.constData());
    } else {
      r = ::renameat2(carpeta_, t, carpeta_, nombre.constData(), RENAME_NOREPLACE);
      if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system that cannot say: a link can
        r = ::linkat(carpeta_, t, carpeta_, nombre.constData(), 0);
        if (r == 0) {
          ::unlinkat(carpeta_, t, 0);
        } else if (errno == EPERM || errno == EOPNOTSUPP) {  // nor links (FAT): look, then rename
          struct stat st {};
          if (::fstatat(carpeta_, nombre.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
          else r = ::renameat(carpeta_, t, carpeta_, nombre.constData());
        }
      }
    }
  }
  if (r != 0) {
    const int e = errno;
    if (e == EEXIST) return Colocado::Existe;
    errno_ = e;
    return Colocado::Fallido;
  }
  temporal_.clear();
  if (fd_ >= 0) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      errno_ = errno;
      return Colocado::Fallido;
    }
  }
  // The new name made durable: on a drive, before the user takes it out.
  if (s == Sincronia::Propia) errnoCarpeta_ = ::fsync(carpeta_) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
  return Colocado::Hecho;
}

void ArchivoEnCurso::Descartar() {
  if (!temporal_.isEmpty() && carpeta_ >= 0) ::unlinkat(carpeta_, temporal_.constData(), 0);
  temporal_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (carpetaPropia_ && carpeta_ >= 0) ::close(carpeta_);
  carpeta_ = -1;
  carpetaPropia_ = false;
  buf_.clear();
  buf_.squeeze();
}

bool ArchivoEnCurso::EsResto(const QByteArray& n, Restos restos) {
  if (restos == Restos::PorProceso) return ProcesoDe(n) > 0;
  const qsizetype prefijo = sizeof kPrefijoCerrojo - 1, sufijo = sizeof kSufijoCerrojo - 1;
  if (n.size() != prefijo + 16 + sufijo || !n.startsWith(kPrefijoCerrojo) || !n.endsWith(kSufijoCerrojo)) return false;
  const QByteArray cifras = n.mid(prefijo, 16);
  return std::all_of(cifras.begin(), cifras.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ArchivoEnCurso::QuitarRestos(int carpeta, Restos restos, const Espera& espera) {
  // A description of its own: the lock below is not the one a writer of this process holds.
  const int raiz = ::openat(carpeta, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (raiz < 0) return true;
  // No writer is between making its hidden file and locking it while this holds.
  if (restos == Restos::PorCerrojo && !Tomar(raiz, LOCK_EX, espera)) {
    ::close(raiz);
    return false;
  }
  if (DIR* d = ::fdopendir(::dup(raiz))) {
    while (const dirent* e = ::readdir(d)) {
      const QByteArray n(e->d_name);
      if (!EsResto(n, restos)) continue;
      if (restos == Restos::PorProceso) {
        const qint64 pid = ProcesoDe(n);
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its run still goes on
        struct stat st {};
        if (::fstatat(raiz, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
          ::unlinkat(raiz, e->d_name, 0);
        continue;
      }
      const int fd = ::openat(raiz, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      // A file being written holds its lock; a left-over one has no writer any more.
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(raiz, e->d_name, 0);
      ::close(fd);
    }
    ::closedir(d);
  }
  if (restos == Restos::PorCerrojo) ::flock(raiz, LOCK_UN);
  ::close(raiz);
  return true;
}
