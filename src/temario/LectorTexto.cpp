#include "temario/LectorTexto.h"

#include <cerrno>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"

namespace {
constexpr qsizetype kTrozo = 1 << 16;

// The first line end (LF, CR) in [desde, hasta), or nullptr.
const char* FinDeLinea(const char* desde, const char* hasta) {
  const auto n = static_cast<size_t>(hasta - desde);
  const char* lf = static_cast<const char*>(std::memchr(desde, '\n', n));
  const char* cr = static_cast<const char*>(std::memchr(desde, '\r', lf ? static_cast<size_t>(lf - desde) : n));
  return cr ? cr : lf;
}
}  // namespace

namespace Moodle {

bool LectorLineas::Siguiente(QByteArray& linea) {
  for (;;) {
    const char* d = buf_.constData();
    const char* fin = FinDeLinea(d + pos_, d + buf_.size());
    // A CR at the end of what was read may be the first half of a CR LF.
    const bool mitad = fin && *fin == '\r' && fin + 1 == d + buf_.size() && !agotada_;
    if ((fin && !mitad) || (agotada_ && pos_ < buf_.size())) {
      const qsizetype hasta = fin ? fin - d : buf_.size();
      linea = buf_.mid(pos_, hasta - pos_);
      pos_ = hasta;
      if (fin) pos_ += (*fin == '\r' && hasta + 1 < buf_.size() && d[hasta + 1] == '\n') ? 2 : 1;
      ++numero_;
      return true;
    }
    if (agotada_) return false;
    buf_.remove(0, pos_);
    pos_ = 0;
    if (buf_.size() > kMaxBloque) {  // one endless line: kept in part, the rest dropped
      linea = buf_.left(kMaxBloque);
      buf_.clear();
      while (!agotada_) {
        char trozo[kTrozo];
        const qsizetype r = fuente_(trozo, kTrozo);
        if (r <= 0) {
          if (r < 0) errno_ = errno ? errno : EIO;
          agotada_ = true;
          break;
        }
        if (const char* nl = FinDeLinea(trozo, trozo + r)) {
          buf_.append(nl + 1, r - (nl - trozo) - 1);
          break;
        }
      }
      ++numero_;
      return true;
    }
    const qsizetype antes = buf_.size();
    buf_.resize(antes + kTrozo);
    errno = 0;
    const qsizetype r = fuente_(buf_.data() + antes, kTrozo);
    buf_.resize(antes + std::max<qsizetype>(r, 0));
    if (r <= 0) {
      if (r < 0) errno_ = errno ? errno : EIO;
      agotada_ = true;
    }
  }
}

QString LectorTexto::Decodificar(const QByteArray& linea) {
  if (Csv::PrimerByteNoUtf8(linea) < 0) return QString::fromUtf8(linea);
  windows1252_ = true;
  return Windows1252::Decodificar(linea);
}

void LectorTexto::AvisarCodificacion() {
  if (windows1252_) avisos_.prepend(QStringLiteral("no es UTF-8: se ha leído como Windows-1252"));
  windows1252_ = false;
}

void LectorTexto::NoCabe(qsizetype linea, const QString& porque) {
  if (saltar_) Avisar(QStringLiteral("línea %1: se salta la pregunta: %2").arg(linea).arg(porque));
  else Fallo({linea, 0, porque});
}

bool LectorTexto::Cabe(Temario::Pregunta& p, qsizetype linea) {
  QList<QPair<int, QString>> fallos;
  Temario::ComprobarCampos(p, fallos);
  if (fallos.isEmpty()) return true;
  QStringList partes;
  for (const auto& [columna, texto] : fallos) {
    // "la pregunta está vacía" names its field already.
    if (texto.startsWith(QStringLiteral("la "))) partes << texto;
    else if (columna == 1) partes << QStringLiteral("la pregunta ") + texto;
    else partes << QStringLiteral("la respuesta «%1» %2").arg(Temario::Columnas()[columna - 1], texto);
  }
  NoCabe(linea, partes.join(QStringLiteral("; ")));
  return false;
}

}  // namespace Moodle
