// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a test's child process: fsync and fdatasync of regular files fail with EIO,
// as on a drive that reports its write error only when the data must reach it, and so does
// syncfs. With ZORVAL_FALLA_SYNC_EN set to a folder (its real path), only files below it fail,
// and syncfs only of that folder or below it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool DebeFallar(int fd, bool tambienCarpetas = false) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (tambienCarpetas && S_ISDIR(st.st_mode)))) return false;
  const char* carpeta = std::getenv("ZORVAL_FALLA_SYNC_EN");
  if (carpeta == nullptr || *carpeta == '\0') return true;
  char enlace[64];
  std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
  char ruta[PATH_MAX];
  const ssize_t n = ::readlink(enlace, ruta, sizeof ruta - 1);
  if (n < 0) return false;
  ruta[n] = '\0';
  const size_t l = std::strlen(carpeta);
  return std::strncmp(ruta, carpeta, l) == 0 && (ruta[l] == '/' || (tambienCarpetas && ruta[l] == '\0'));
}

using Sincronizar = int (*)(int);
Sincronizar Siguiente(const char* nombre) { return reinterpret_cast<Sincronizar>(::dlsym(RTLD_NEXT, nombre)); }
}  // namespace

extern "C" int fsync(int fd) {
  if (DebeFallar(fd)) {
    errno = EIO;
    return -1;
  }
  static const Sincronizar real = Siguiente("fsync");
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  if (DebeFallar(fd)) {
    errno = EIO;
    return -1;
  }
  static const Sincronizar real = Siguiente("fdatasync");
  return real(fd);
}

extern "C" int syncfs(int fd) {
  if (DebeFallar(fd, true)) {
    errno = EIO;
    return -1;
  }
  static const Sincronizar real = Siguiente("syncfs");
  return real(fd);
}
