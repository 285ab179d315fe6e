// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded: a rename that must not replace (RENAME_NOREPLACE) fails with EINVAL, as on a file
// system that cannot say whether the name is free. Every other rename goes through. With
// ZORVAL_APARECE set, another writer makes a file at the name just as a link to it is refused
// (a drive without links): its text is that variable's.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

namespace {
template <typename F>
F Real(const char* nombre) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nombre));
}
}  // namespace

extern "C" int renameat2(int desde, const char* viejo, int hacia, const char* nuevo, unsigned int flags) {
  if (flags & RENAME_NOREPLACE) {
    errno = EINVAL;
    return -1;
  }
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return real(desde, viejo, hacia, nuevo, flags);
}

extern "C" int linkat(int desde, const char* viejo, int hacia, const char* nuevo, int flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int r = real(desde, viejo, hacia, nuevo, flags);
  const char* texto = ::getenv("ZORVAL_APARECE");
  if (r != 0 && errno == EPERM && texto) {
    const int fd = ::openat(hacia, nuevo, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(fd, texto, ::strlen(texto));
      ::close(fd);
    }
    errno = EPERM;
  }
  return r;
}
