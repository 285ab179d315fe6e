// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorRegistros.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "temario/Archivos.h"

namespace {
constexpr qsizetype kTrozo = 216 * LongRegistro;
}  // namespace

LectorRegistros::LectorRegistros(int fd, bool contarHuecos)
    : fd_(fd), huecos_(contarHuecos), trozo_(new char[kTrozo]) {}

bool LectorRegistros::Siguiente(Trozo& t) {
  t = Trozo{};
  if (huecos_ && resto_.isEmpty()) {
    const off_t datos = ::lseek(fd_, pos_, SEEK_DATA);
    off_t hasta = datos;
    if (datos < 0 && errno == ENXIO) {  // only a hole up to the end
      struct stat st {};
      hasta = ::fstat(fd_, &st) == 0 ? st.st_size : pos_;
    }
    if (hasta > pos_) {
      t.ceros = static_cast<qsizetype>((hasta - pos_) / LongRegistro);
      pos_ += static_cast<off_t>(t.ceros) * LongRegistro;
    }
    if (::lseek(fd_, pos_, SEEK_SET) < 0) {
      errno_ = errno;
      return false;
    }
    if (t.ceros > 0) return true;
  }
  const qsizetype r = Archivos::Leer(fd_, trozo_.get(), kTrozo);
  if (r < 0) {
    errno_ = errno;
    return false;
  }
  if (r == 0) return false;
  pos_ += r;
  qsizetype i = 0;
  if (!resto_.isEmpty()) {
    i = std::min(r, LongRegistro - resto_.size());
    resto_.append(trozo_.get(), i);
    if (resto_.size() == LongRegistro) {
      unido_.swap(resto_);
      resto_.clear();
      t.unido = unido_;
    }
  }
  t.datos = trozo_.get() + i;
  t.registros = (r - i) / LongRegistro;
  i += t.registros * LongRegistro;
  if (i < r) resto_.append(trozo_.get() + i, r - i);
  return true;
}

qsizetype LectorRegistros::EnHuecos(int fd, qsizetype* primero) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  const off_t fin = st.st_size - st.st_size % LongRegistro;
  qsizetype n = 0;
  for (off_t pos = 0; pos < fin;) {
    const off_t hueco = ::lseek(fd, pos, SEEK_HOLE);
    if (hueco < 0 || hueco >= fin) break;
    off_t datos = ::lseek(fd, hueco, SEEK_DATA);
    if (datos < 0 || datos > fin) datos = fin;  // ENXIO: a hole up to the end
    const off_t desde = (hueco + LongRegistro - 1) / LongRegistro, hasta = datos / LongRegistro;
    if (hasta > desde) {
      if (n == 0) *primero = static_cast<qsizetype>(desde) + 1;
      n += static_cast<qsizetype>(hasta - desde);
    }
    pos = datos;
  }
  ::lseek(fd, 0, SEEK_SET);
  return n;
}
