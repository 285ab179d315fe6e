// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a test's child process to make races and syncs happen on purpose, each only
// when its variable is set:
//   ZORVAL_PAUSA_CERROJO=D   the first flock of a file named .zorval.lock waits between the
//                            open and the lock: it makes D/en-pausa and goes on once D/sigue exists.
//   ZORVAL_PAUSA_RENOMBRE=D  the first rename of a hidden backup copy (".zorval-copia-…") waits
//                            before it, the same way.
//   ZORVAL_ENLACE_EN=P, ZORVAL_ENLACE_A=T
//                            the first create of P finds a link to T put there just before it.
//   ZORVAL_FALLA_UN_SYNC_EN=D  the first fsync of a file below D fails with EIO.
//   ZORVAL_REGISTRO=F        each fsync and ftruncate of a regular file appends
//                            "fsync INODE" or "ftruncate INODE" to F.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// RTLD_NEXT searches the libraries loaded after this one, so a wrapper gets the function it hides.
// Looking the name up in the ordinary order would find the wrapper again and recurse without end.
template <class F>
F Siguiente(const char* nombre) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nombre));
}

// Gets the path from the descriptor's link under /proc, so it comes back absolute and resolved.
// readlink writes no terminator, hence the byte held back for it. On false, ruta holds nothing
// usable.
bool RutaDe(int fd, char* ruta, size_t largo) {
  char enlace[64];
  std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(enlace, ruta, largo - 1);
  if (n < 0) return false;
  ruta[n] = '\0';
  return true;
}

bool Existe(const char* carpeta, const char* nombre) {
  char r[PATH_MAX];
  std::snprintf(r, sizeof r, "%s/%s", carpeta, nombre);
  return ::access(r, F_OK) == 0;
}

void Crear(const char* carpeta, const char* nombre) {
  char r[PATH_MAX];
  std::snprintf(r, sizeof r, "%s/%s", carpeta, nombre);
  using Abrir = int (*)(const char*, int, ...);
  // Goes straight to the real open, so this marker file does not pass through AntesDeCrear.
  static const Abrir real = Siguiente<Abrir>("open");
  const int fd = real(r, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

void Registrar(const char* que, int fd) {
  const char* registro = std::getenv("ZORVAL_REGISTRO");
  struct stat st {};
  // A sync of a directory leaves no line, so the log shows file contents only.
  if (registro == nullptr || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  char linea[128];
  const int n = std::snprintf(linea, sizeof linea, "%s %llu\n", que, static_cast<unsigned long long>(st.st_ino));
  using Abrir = int (*)(const char*, int, ...);
  static const Abrir real = Siguiente<Abrir>("open");
  // O_APPEND puts each line at the current end, so records from several processes sharing the log
  // do not overwrite one another.
  const int r = real(registro, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (r < 0) return;
  [[maybe_unused]] const ssize_t w = ::write(r, linea, static_cast<size_t>(n));
  ::close(r);
}

// Makes carpeta/en-pausa and waits (at most a minute) until carpeta/sigue exists.
void Pausa(const char* carpeta) {
  Crear(carpeta, "en-pausa");
  for (int i = 0; i < 6000 && !Existe(carpeta, "sigue"); ++i) ::usleep(10000);
}

void AntesDeCrear(const char* ruta, int flags) {
  static bool hecho = false;
  const char* en = std::getenv("ZORVAL_ENLACE_EN");
  const char* a = std::getenv("ZORVAL_ENLACE_A");
  // The comparison is on the text as passed: a relative path given to openat does not match an
  // absolute ZORVAL_ENLACE_EN, even for the same file.
  if (hecho || !(flags & O_CREAT) || en == nullptr || a == nullptr || std::strcmp(ruta, en) != 0) return;
  // Set before the link is made, so a failed symlink is not tried again. The four open wrappers
  // share this flag.
  hecho = true;
  [[maybe_unused]] const int r = ::symlink(a, en);
}
}  // namespace

extern "C" int flock(int fd, int op) {
  static bool hecho = false;
  const char* carpeta = std::getenv("ZORVAL_PAUSA_CERROJO");
  char ruta[PATH_MAX];
  if (!hecho && carpeta != nullptr && RutaDe(fd, ruta, sizeof ruta)) {
    const size_t l = std::strlen(ruta);
    if (l >= 13 && std::strcmp(ruta + l - 13, "/.zorval.lock") == 0) {
      hecho = true;
      Pausa(carpeta);
    }
  }
  using Cerrar = int (*)(int, int);
  static const Cerrar real = Siguiente<Cerrar>("flock");
  return real(fd, op);
}

extern "C" int renameat(int desde, const char* viejo, int hacia, const char* nuevo) {
  static bool hecho = false;
  const char* carpeta = std::getenv("ZORVAL_PAUSA_RENOMBRE");
  const char* base = std::strrchr(viejo, '/');
  base = base ? base + 1 : viejo;
  if (!hecho && carpeta != nullptr && std::strncmp(base, ".zorval-copia-", 14) == 0) {
    hecho = true;
    Pausa(carpeta);
  }
  using F = int (*)(int, const char*, int, const char*);
  static const F real = Siguiente<F>("renameat");
  return real(desde, viejo, hacia, nuevo);
}

#define ABRIR(nombre) \
  extern "C" int nombre(const char* ruta, int flags, ...) { \
    mode_t modo = 0; \
    if (flags & (O_CREAT | O_TMPFILE)) { \
      va_list a; \
      va_start(a, flags); \
      modo = static_cast<mode_t>(va_arg(a, int)); \
      va_end(a); \
    } \
    AntesDeCrear(ruta, flags); \
    using F = int (*)(const char*, int, ...); \
    static const F real = Siguiente<F>(#nombre); \
    return real(ruta, flags, modo); \
  }
ABRIR(open)
ABRIR(open64)

#define ABRIR_EN(nombre) \
  extern "C" int nombre(int dir, const char* ruta, int flags, ...) { \
    mode_t modo = 0; \
    if (flags & (O_CREAT | O_TMPFILE)) { \
      va_list a; \
      va_start(a, flags); \
      modo = static_cast<mode_t>(va_arg(a, int)); \
      va_end(a); \
    } \
    AntesDeCrear(ruta, flags); \
    using F = int (*)(int, const char*, int, ...); \
    static const F real = Siguiente<F>(#nombre); \
    return real(dir, ruta, flags, modo); \
  }
ABRIR_EN(openat)
ABRIR_EN(openat64)

extern "C" int fsync(int fd) {
  // Recorded before the failure is decided, so a sync that returns EIO is in the log too.
  Registrar("fsync", fd);
  static bool fallado = false;
  const char* carpeta = std::getenv("ZORVAL_FALLA_UN_SYNC_EN");
  char ruta[PATH_MAX];
  // The slash test stops a sibling from matching: for "/tmp/a", "/tmp/a/x" fails but "/tmp/ab/x"
  // does not. The folder must be given resolved and without a final slash.
  if (!fallado && carpeta != nullptr && RutaDe(fd, ruta, sizeof ruta) &&
      std::strncmp(ruta, carpeta, std::strlen(carpeta)) == 0 && ruta[std::strlen(carpeta)] == '/') {
    fallado = true;
    errno = EIO;
    return -1;
  }
  using F = int (*)(int);
  static const F real = Siguiente<F>("fsync");
  return real(fd);
}

// Logged before the real call, so the line shows an attempt, whatever its result.
extern "C" int ftruncate(int fd, off_t largo) {
  Registrar("ftruncate", fd);
  using F = int (*)(int, off_t);
  static const F real = Siguiente<F>("ftruncate");
  return real(fd, largo);
}

extern "C" int ftruncate64(int fd, off_t largo) {
  // Logs the same word as ftruncate, so a reader of the log need not know which symbol the program
  // was linked to.
  Registrar("ftruncate", fd);
  using F = int (*)(int, off_t);
  static const F real = Siguiente<F>("ftruncate64");
  return real(fd, largo);
}
