#include "temario/LectorRegistros.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "temario/Archivos.h"

namespace {
// A piece of whole records, a multiple of the page too, large enough that handing it over costs
// nothing beside reading it.
constexpr qsizetype kPieza = 128 * LongRegistro;
}  // namespace

LectorRegistros::LectorRegistros(int fd, bool contarHuecos)
    : fd_(fd), huecos_(contarHuecos), trozo_(27 * LongRegistro) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 4 * kPieza) return;  // small, or a pipe that may never end
  qsizetype primero = 0;
  if (huecos_ && EnHuecos(fd_, &primero) > 0) return;
  huecos_ = false;
  for (Pieza& p : piezas_) p.datos.resize(kPieza);
  hilo_ = std::thread([this] { Adelantar(); });
}

LectorRegistros::~LectorRegistros() {
  if (!hilo_.joinable()) return;
  {
    std::lock_guard<std::mutex> l(m_);
    parar_ = true;
  }
  cv_.notify_all();
  hilo_.join();
}

void LectorRegistros::Adelantar() {
  for (int k = 0;; k = (k + 1) % kPiezas) {
    Pieza& p = piezas_[k];
    {
      std::unique_lock<std::mutex> l(m_);
      cv_.wait(l, [&] { return parar_ || p.leidos < 0; });
      if (parar_) return;
    }
    qsizetype n = 0;
    int error = 0;
    while (n < kPieza) {  // whole pieces, so that records never straddle two
      const qsizetype r = Archivos::Leer(fd_, p.datos.data() + n, kPieza - n);
      if (r < 0) error = errno;
      if (r <= 0) break;
      n += r;
    }
    const bool fin = n < kPieza || error != 0;  // the end, or a failed read
    {
      std::lock_guard<std::mutex> l(m_);
      p.leidos = n;
      p.error = error;
      acabado_ = fin;
    }
    cv_.notify_all();
    if (fin) return;
  }
}

qsizetype LectorRegistros::Leer(char*& datos) {
  if (!hilo_.joinable()) {
    datos = trozo_.data();
    const qsizetype r = Archivos::Leer(fd_, trozo_.data(), static_cast<qsizetype>(trozo_.size()));
    if (r < 0) errno_ = errno;
    return r;
  }
  std::unique_lock<std::mutex> l(m_);
  if (enUso_ >= 0) {  // its records are done with: the thread may fill it again
    piezas_[enUso_].leidos = -1;
    enUso_ = -1;
    cv_.notify_all();
  }
  Pieza& p = piezas_[siguiente_];
  cv_.wait(l, [&] { return p.leidos >= 0 || acabado_; });
  if (p.leidos < 0) return 0;  // the thread has read its last piece, taken already
  if (p.error != 0) {
    errno_ = p.error;
    return -1;
  }
  if (p.leidos == 0) return 0;
  enUso_ = siguiente_;
  siguiente_ = (siguiente_ + 1) % kPiezas;
  datos = p.datos.data();
  return p.leidos;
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
  char* datos = nullptr;
  const qsizetype r = Leer(datos);
  if (r <= 0) return false;
  pos_ += r;
  qsizetype i = 0;
  if (!resto_.isEmpty()) {
    i = std::min(r, LongRegistro - resto_.size());
    resto_.append(datos, i);
    if (resto_.size() == LongRegistro) {
      unido_.swap(resto_);
      resto_.clear();
      t.unido = unido_;
    }
  }
  t.datos = datos + i;
  t.registros = (r - i) / LongRegistro;
  i += t.registros * LongRegistro;
  if (i < r) resto_.append(datos + i, r - i);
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
