#include "temario/LectorRegistros.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "temario/Archivos.h"

LectorRegistros::LectorRegistros(int fd, bool contarHuecos) : fd_(fd), huecos_(contarHuecos) {
  constexpr qsizetype kTrozo = 216 * LongRegistro;
  if (huecos_) {
    trozo_.resize(kTrozo);
    return;
  }
  for (Leido& p : piezas_) p.datos.resize(kTrozo);
  hilo_ = std::thread([this] { LeerDelante(); });
}

LectorRegistros::~LectorRegistros() { Parar(); }

void LectorRegistros::Parar() {
  {
    const std::lock_guard l(m_);
    parar_ = true;
  }
  cv_.notify_all();
  if (hilo_.joinable()) hilo_.join();
}

void LectorRegistros::LeerDelante() {
  for (size_t k = 0;; ++k) {
    {
      std::unique_lock l(m_);
      cv_.wait(l, [&] { return parar_ || k < devueltas_ + kPiezas; });
      if (parar_) return;
    }
    Leido& p = piezas_[k % kPiezas];
    p.n = Archivos::Leer(fd_, p.datos.data(), static_cast<qsizetype>(p.datos.size()));
    p.error = p.n < 0 ? errno : 0;
    {
      const std::lock_guard l(m_);
      leidas_ = k + 1;
    }
    cv_.notify_all();
    if (p.n <= 0) return;
  }
}

// The next read's bytes: straight from the file, or the next piece read ahead.
qsizetype LectorRegistros::Leer(const char*& datos) {
  if (huecos_) {
    datos = trozo_.data();
    return Archivos::Leer(fd_, trozo_.data(), static_cast<qsizetype>(trozo_.size()));
  }
  std::unique_lock l(m_);
  if (enMano_) {
    ++devueltas_;
    enMano_ = false;
    cv_.notify_all();
  }
  cv_.wait(l, [&] { return parar_ || leidas_ > devueltas_; });
  if (leidas_ <= devueltas_) return 0;  // stopped
  const Leido& p = piezas_[devueltas_ % kPiezas];
  enMano_ = true;
  datos = p.datos.data();
  errno = p.error;
  return p.n;
}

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
  const char* leido = nullptr;
  const qsizetype r = Leer(leido);
  if (r < 0) {
    errno_ = errno;
    return false;
  }
  if (r == 0) return false;
  pos_ += r;
  qsizetype i = 0;
  if (!resto_.isEmpty()) {
    i = std::min(r, LongRegistro - resto_.size());
    resto_.append(leido, i);
    if (resto_.size() == LongRegistro) {
      unido_.swap(resto_);
      resto_.clear();
      t.unido = unido_;
    }
  }
  t.datos = leido + i;
  t.registros = (r - i) / LongRegistro;
  i += t.registros * LongRegistro;
  if (i < r) resto_.append(leido + i, r - i);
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
