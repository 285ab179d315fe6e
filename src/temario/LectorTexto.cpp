#include "temario/LectorTexto.h"

#include <cerrno>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"

namespace {
constexpr qsizetype kTrozo = 1 << 16;
}  // namespace

namespace Moodle {

bool LectorLineas::Siguiente(QByteArray& linea) {
  for (;;) {
    const qsizetype fin = buf_.indexOf('\n', pos_);
    if (fin >= 0 || (agotada_ && pos_ < buf_.size())) {
      const qsizetype hasta = fin >= 0 ? fin : buf_.size();
      linea = buf_.mid(pos_, hasta - pos_);
      if (linea.endsWith('\r')) linea.chop(1);
      pos_ = fin >= 0 ? fin + 1 : buf_.size();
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
        const char* nl = static_cast<const char*>(std::memchr(trozo, '\n', static_cast<size_t>(r)));
        if (nl) {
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
  for (const auto& [columna, texto] : fallos)
    partes << QStringLiteral("%1 %2").arg(Temario::Columnas()[columna - 1] == QStringLiteral("pregunta")
                                              ? QStringLiteral("la pregunta")
                                              : QStringLiteral("la respuesta «%1»").arg(Temario::Columnas()[columna - 1]),
                                          texto);
  NoCabe(linea, partes.join(QStringLiteral("; ")));
  return false;
}

}  // namespace Moodle
