// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the tool: opening a nameless file (O_TMPFILE) fails with EOPNOTSUPP, as on a
// file system that has none (FAT, many network drives). Every other open goes through.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {
bool SinNombre(int flags) { return (flags & __O_TMPFILE) == __O_TMPFILE; }

template <typename F>
F Real(const char* nombre) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nombre));
}

mode_t Modo(int flags, va_list& a) { return (flags & O_CREAT) || SinNombre(flags) ? va_arg(a, mode_t) : 0; }
}  // namespace

#define ABRIR(nombre) \
  extern "C" int nombre(const char* ruta, int flags, ...) { \
    va_list a; \
    va_start(a, flags); \
    const mode_t m = Modo(flags, a); \
    va_end(a); \
    if (SinNombre(flags)) { \
      errno = EOPNOTSUPP; \
      return -1; \
    } \
    static const auto real = Real<int (*)(const char*, int, ...)>(#nombre); \
    return real(ruta, flags, m); \
  }
#define ABRIR_EN(nombre) \
  extern "C" int nombre(int dir, const char* ruta, int flags, ...) { \
    va_list a; \
    va_start(a, flags); \
    const mode_t m = Modo(flags, a); \
    va_end(a); \
    if (SinNombre(flags)) { \
      errno = EOPNOTSUPP; \
      return -1; \
    } \
    static const auto real = Real<int (*)(int, const char*, int, ...)>(#nombre); \
    return real(dir, ruta, flags, m); \
  }

ABRIR(open)
ABRIR(open64)
ABRIR_EN(openat)
ABRIR_EN(openat64)
