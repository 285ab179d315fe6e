// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Archivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "temario/Mensajes.h"

namespace {
// Does the tool's file work on POSIX descriptors. Reading opens first and then judges the open
// descriptor, while Resolver settles where a syllabus would go before anything is written. Salida
// is used in the order Abrir, Escribir, Terminar: Abrir picks the target, a failed write is
// remembered in bien_ and errno_, and Terminar reports it or puts the new file in place. Failures
// come back as a return value with a text in *error, where Descripcion puts errno into words.
QString Descripcion(int e) { return DescripcionError(NumeroDesdeErrno(e)); }
}  // namespace

namespace Archivos {

int AbrirLectura(const QString& ruta, Admite admite, QString* error) {
  if (ruta == QStringLiteral("-")) return 0;
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer, and O_NOCTTY keeps
  // a terminal from becoming the controlling one.
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = Descripcion(errno);
    return -1;
  }
  // Asked of the descriptor and not of the path, so what is judged is what will be read, even if
  // the name is given to another file meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = Descripcion(errno);
    ::close(fd);
    return -1;
  }
  const bool tuberia = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(tuberia && admite == Admite::Tuberias)) {
    *error = S_ISDIR(st.st_mode) ? QStringLiteral("es una carpeta, no un archivo")
             : tuberia           ? QStringLiteral("es una tubería, no un archivo normal; se salta")
             : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)
                 ? QStringLiteral("es un dispositivo, no un archivo normal; se salta")
                 : QStringLiteral("no es un archivo normal; se salta");
    ::close(fd);
    return -1;
  }
  if (S_ISFIFO(st.st_mode)) {
    // Read as cat reads a named pipe: opened again, waiting for its writer; opened without
    // waiting, it reads as empty until one comes, and that writer would then wait for ever.
    const QByteArray propio = "/proc/self/fd/" + QByteArray::number(fd);
    int abierto;
    // This open waits, so a signal can interrupt it and it is tried again. The first descriptor
    // must stay open until it ends, since the /proc path goes through it.
    do abierto = ::open(propio.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (abierto < 0 && errno == EINTR);
    if (abierto < 0) {
      *error = Descripcion(errno);
      ::close(fd);
      return -1;
    }
    ::close(fd);
    return abierto;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // O_NONBLOCK has been cleared by now, so a read waits for data instead of failing with EAGAIN.
  return fd;
}

qsizetype Leer(int fd, char* destino, qsizetype n) {
  for (;;) {
    const ssize_t r = ::read(fd, destino, static_cast<size_t>(n));
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Device numbers are read as hexadecimal and the inode as decimal: the sample line below gives
// 253, 1 and 5678. In a waiting line "->" lands in tipo, so it never matches. %n is not counted in
// sscanf's result; fin stays 0 unless the inode was read, and the character after it must end the
// number.
bool LineaDeCerrojo(const char* linea, unsigned mayor, unsigned menor, unsigned long long inodo) {
  char tipo[16];
  unsigned ma = 0, me = 0;
  unsigned long long in = 0;
  int fin = 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; waiting ones carry "->" before the type.
  return std::sscanf(linea, "%*d: %15s %*s %*s %*d %x:%x:%llu%n", tipo, &ma, &me, &in, &fin) == 4 && fin > 0 &&
         (linea[fin] == ' ' || linea[fin] == '\n' || linea[fin] == '\0') && std::strcmp(tipo, "FLOCK") == 0 &&
         ma == mayor && me == menor && in == inodo;
}

namespace {
// The device the kernel's table of locks names for files of the mount that holds ruta: the
// file system's own, from the mount table. It differs from stat's on btrfs, whose every
// subvolume has a device number of its own. False when the mount cannot be told.
bool DispositivoDelMontaje(const QByteArray& ruta, unsigned& mayor, unsigned& menor) {
  struct statx sx {};
  // The mask is checked as well as the result, because a kernel that does not know the mount id
  // can succeed without filling it in.
  if (::statx(AT_FDCWD, ruta.constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID))
    return false;
  FILE* f = std::fopen("/proc/self/mountinfo", "re");
  if (f == nullptr) return false;
  char linea[4096];
  bool hallado = false;
  // Each line parsed overwrites mayor and menor, so they mean something only when this ends with
  // hallado true.
  while (!hallado && std::fgets(linea, sizeof linea, f)) {
    unsigned long long id = 0;
    // "36 35 98:0 /raiz /punto opciones... - tipo fuente opciones"
    hallado = std::sscanf(linea, "%llu %*u %u:%u", &id, &mayor, &menor) == 3 && id == sx.stx_mnt_id;
  }
  std::fclose(f);
  return hallado;
}
}  // namespace

bool ProgramaAbierto(const QByteArray& carpeta) {
  const QByteArray ruta = carpeta + "/.zorval.lock";
  struct stat st {};
  // lstat does not follow a link, so a link under the lock's name counts as no lock, just like a
  // missing file.
  if (::lstat(ruta.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Starts from stat's device numbers. The mount's own are tried as a second match below, and only
  // if they were found.
  unsigned mayor = major(st.st_dev), menor = minor(st.st_dev);
  const bool otro = DispositivoDelMontaje(ruta, mayor, menor);
  // The kernel's table of locks says it without taking one: a lock taken to look would, for
  // that moment, keep a starting program from its own.
  if (FILE* f = std::fopen("/proc/locks", "re")) {
    char linea[256];
    bool tomado = false;
    while (!tomado && std::fgets(linea, sizeof linea, f))
      tomado = LineaDeCerrojo(linea, major(st.st_dev), minor(st.st_dev), st.st_ino) ||
               (otro && LineaDeCerrojo(linea, mayor, menor, st.st_ino));
    std::fclose(f);
    return tomado;
  }
  const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Reached only when the table cannot be opened. A shared lock that would block means another
  // holder has an exclusive one; if it is granted instead, the close that follows drops it.
  const bool tomado = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return tomado;
}

void QuitarRestos(const QByteArray& carpeta) {
  const int fd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is passed over in silence; the cleaning is not a condition for
  // going on.
  if (fd < 0) return;
  ArchivoEnCurso::QuitarRestos(fd, ArchivoEnCurso::Restos::PorProceso);
  ::close(fd);
}

QString Encontrar(const QString& ruta) {
  // An exact path wins, and the search by folder and name is made only when nothing exists under
  // it.
  if (ruta == QStringLiteral("-") || QFileInfo::exists(ruta)) return ruta;
  const QFileInfo fi(ruta);
  return Carpeta::Resolver(fi.path(), fi.fileName());
}

QByteArray Nativa(const QString& ruta) { return QFile::encodeName(ruta); }

// "a.pre" gives ".", "/a.pre" gives "/" and "d/a.pre" gives "d". The root needs its own case,
// since cutting at the slash would leave an empty path.
QByteArray CarpetaDe(const QByteArray& ruta) {
  const qsizetype barra = ruta.lastIndexOf('/');
  return barra < 0 ? QByteArray(".") : barra == 0 ? QByteArray("/") : ruta.left(barra);
}

mode_t Modo(const QByteArray& final) {
  struct stat st {};
  // stat follows links, so a link gives the mode of the file it leads to.
  if (::stat(final.constData(), &st) == 0) return st.st_mode & 07777;
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 077 a new file gets 0600.
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  return 0644 & ~mascara;
}

Destino Resolver(const QString& ruta) {
  Destino d;
  const QFileInfo fi(ruta);
  const QString existente = Carpeta::Buscar(fi.path(), fi.fileName());
  // A name found in the folder replaces the one typed, so the file already there is the one
  // written and no second one appears beside it.
  d.nombre = existente.isEmpty() ? ruta : QDir(fi.path()).filePath(existente);
  d.final = Nativa(d.nombre);
  // Told before anything is written, not when the file would take its place.
  const qsizetype bytes = Nativa(QFileInfo(d.nombre).fileName()).size();
  // The limit is in bytes, not characters: in UTF-8 an "ñ" takes two. pathconf gives -1 when it
  // has no answer, and then NAME_MAX stands in.
  const long cabe = ::pathconf(CarpetaDe(d.final).constData(), _PC_NAME_MAX);
  if (bytes > (cabe > 0 ? cabe : NAME_MAX)) {
    d.error =
        QStringLiteral("el nombre tiene %1 bytes y en su carpeta caben %2").arg(bytes).arg(cabe > 0 ? cabe : NAME_MAX);
    return d;
  }
  struct stat l {};
  if (::lstat(d.final.constData(), &l) != 0) return d;  // a new file
  d.existe = true;
  if (S_ISLNK(l.st_mode)) {
    // As the program does: written through only when it leads to a syllabus, never made through.
    char* real = ::realpath(d.final.constData(), nullptr);
    if (real == nullptr) {
      d.error = QStringLiteral("es un enlace a algo que no existe; no se crea nada a través de un enlace");
      return d;
    }
    const QByteArray destino(real);
    // realpath allocated this buffer because it was given a null one, so it has to be freed here
    // once copied.
    std::free(real);
    struct stat st {};
    if (::stat(destino.constData(), &st) != 0 || !S_ISREG(st.st_mode))
      d.error = QStringLiteral("es un enlace a algo que no es un archivo normal");
    else if (!destino.toLower().endsWith(".pre"))
      d.error = QStringLiteral("es un enlace a %1, que no es un temario (.pre)").arg(QFile::decodeName(destino));
    // Set even when the target was refused, so error must be looked at before final is used.
    d.final = destino;
  } else if (!S_ISREG(l.st_mode)) {
    d.error = QStringLiteral("no es un archivo normal; un temario lo es");
  }
  return d;
}

int Salida::Abrir(const QString& ruta, bool reemplazar, QString* error) {
  ruta_ = ruta;
  if (ruta == QStringLiteral("-")) {
    fd_ = 1;
    estandar_ = true;
    return Mensajes::Bien;
  }
  final_ = Nativa(ruta);
  struct stat st {
  }, uno{};
  if (::stat(final_.constData(), &st) == 0) {
    // The same device and inode as descriptor 1 means the path names the file standard output
    // already goes to. It is written through that descriptor, not replaced.
    if (::fstat(1, &uno) == 0 && uno.st_dev == st.st_dev && uno.st_ino == st.st_ino) {
      fd_ = 1;  // /dev/stdout and the like
      estandar_ = true;
      return Mensajes::Bien;
    }
    if (!S_ISREG(st.st_mode)) {
      // Opened without waiting, a pipe nobody reads fails with ENXIO instead of hanging. The flag
      // is cleared afterwards so that writes wait for a slow reader.
      fd_ = ::open(final_.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        *error = errno == ENXIO ? QStringLiteral("no se ha podido escribir %1: nadie lee de esa tubería.").arg(ruta)
                                : QStringLiteral("no se ha podido escribir %1: %2.").arg(ruta, Descripcion(errno));
        return Mensajes::ArchivoInaccesible;
      }
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      return Mensajes::Bien;
    }
    if (!reemplazar) {
      *error = QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(ruta);
      return Mensajes::YaExiste;
    }
    // The resolved path becomes the target, so the link itself stays and the file behind it is
    // replaced.
    char* real = ::realpath(final_.constData(), nullptr);  // through a link, the file it leads to
    if (real) {
      final_ = real;
      std::free(real);
    }
  } else {
    struct stat l {};
    // stat failed but lstat succeeds: a link is there and its target cannot be reached.
    if (::lstat(final_.constData(), &l) == 0) {
      *error = QStringLiteral("no se ha escrito %1: es un enlace a algo que no existe.").arg(ruta);
      return Mensajes::ArchivoInaccesible;
    }
  }
  // Done before Crear, in the same folder the new file will use.
  QuitarRestos(CarpetaDe(final_));
  nuevo_ = std::make_unique<ArchivoNuevo>();
  if (!nuevo_->Crear(CarpetaDe(final_), Modo(final_))) {
    *error = QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
                 .arg(ruta, Descripcion(nuevo_->Errno()));
    return Mensajes::ArchivoInaccesible;
  }
  return Mensajes::Bien;
}

bool Salida::Escribir(const QByteArray& b) {
  // After one failure nothing more is written, and errno_ keeps the error of that first failure.
  if (!bien_) return false;
  bien_ = nuevo_ ? nuevo_->Escribir(b) : ArchivoEnCurso::EscribirTodo(fd_, b.constData(), b.size());
  if (!bien_) errno_ = nuevo_ ? nuevo_->Errno() : errno;
  return bien_;
}

QString Salida::Donde() const { return ruta_ == QStringLiteral("-") ? QStringLiteral("la salida") : ruta_; }

int Salida::Terminar(bool reemplazar, QString* error) {
  // Finishing can fail too, so its result goes into bien_ before the file is given its name.
  if (bien_ && nuevo_) {
    bien_ = nuevo_->Terminar();
    if (!bien_) errno_ = nuevo_->Errno();
  }
  if (!bien_) {
    *error = QStringLiteral("no se ha podido escribir %1: %2.%3")
                 .arg(Donde(), Descripcion(errno_), nuevo_ ? QStringLiteral(" No se ha escrito nada.") : QString());
    return Mensajes::ArchivoInaccesible;
  }
  // Descriptors 0 to 2 belong to the process and stay open; only one that Abrir opened is closed.
  if (fd_ > 2) ::close(fd_);
  fd_ = -1;
  if (!nuevo_) return Mensajes::Bien;
  // Abrir's look at the name may be out of date by now, so an existing file is reported here
  // again.
  switch (nuevo_->Colocar(final_, reemplazar)) {
    case ArchivoNuevo::Colocado::Hecho: return Mensajes::Bien;
    case ArchivoNuevo::Colocado::Existe:
      *error = QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(ruta_);
      return Mensajes::YaExiste;
    case ArchivoNuevo::Colocado::Fallido: break;
  }
  *error = QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
               .arg(ruta_, Descripcion(nuevo_->Errno()));
  return Mensajes::ArchivoInaccesible;
}

}  // namespace Archivos
