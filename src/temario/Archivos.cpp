#include "temario/Archivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formato/Errores.h"

namespace {
const QByteArray kPrefijo = ".zorval-temario-";

QString Descripcion(int e) { return DescripcionError(NumeroDesdeErrno(e)); }
}  // namespace

namespace Archivos {

int AbrirLectura(const QString& ruta, Admite admite, QString* error) {
  if (ruta == QStringLiteral("-")) return 0;
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = Descripcion(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = Descripcion(errno);
    ::close(fd);
    return -1;
  }
  const bool tuberia = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(tuberia && admite == Admite::Tuberias)) {
    *error = S_ISDIR(st.st_mode)   ? QStringLiteral("es una carpeta, no un archivo")
             : tuberia            ? QStringLiteral("es una tubería, no un archivo normal; se salta")
             : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? QStringLiteral("es un dispositivo, no un archivo normal; se salta")
                                                         : QStringLiteral("no es un archivo normal; se salta");
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

qsizetype Leer(int fd, char* destino, qsizetype n) {
  for (;;) {
    const ssize_t r = ::read(fd, destino, static_cast<size_t>(n));
    if (r >= 0 || errno != EINTR) return r;
  }
}

bool EscribirTodo(int fd, const char* datos, qsizetype n) {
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

bool ProgramaAbierto(const QByteArray& carpeta) {
  const QByteArray ruta = carpeta + "/.zorval.lock";
  struct stat st {};
  if (::lstat(ruta.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The kernel's table of locks says it without taking one: a lock taken to look would, for
  // that moment, keep a starting program from its own.
  if (FILE* f = std::fopen("/proc/locks", "re")) {
    char linea[256];
    bool tomado = false;
    while (!tomado && std::fgets(linea, sizeof linea, f)) {
      char tipo[16];
      unsigned mayor = 0, menor = 0;
      unsigned long long inodo = 0;
      // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; waiting ones carry "->".
      if (std::sscanf(linea, "%*d: %15s %*s %*s %*d %x:%x:%llu", tipo, &mayor, &menor, &inodo) == 4 &&
          std::strcmp(tipo, "FLOCK") == 0 && inodo == st.st_ino && mayor == major(st.st_dev) && menor == minor(st.st_dev))
        tomado = true;
    }
    std::fclose(f);
    return tomado;
  }
  const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool tomado = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return tomado;
}

void LimpiarRestos(const QByteArray& carpeta) {
  DIR* d = ::opendir(carpeta.constData());
  if (d == nullptr) return;
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (!n.startsWith(kPrefijo)) continue;
    const qsizetype guion = n.indexOf('-', kPrefijo.size());
    if (guion < 0) continue;
    bool ok = false;
    const qint64 pid = n.mid(kPrefijo.size(), guion - kPrefijo.size()).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its run still goes on
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace Archivos
