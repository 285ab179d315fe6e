// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorTexto.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"

namespace {
constexpr qsizetype kTrozo = 1 << 16;

// Somewhere a character of two or more bytes as UTF-8 writes it: Windows-1252 text almost
// never makes one ("Ã©" would).
bool TieneUtf8(QByteArrayView b) {
  const auto seguida = [&](qsizetype i) { return i < b.size() && (static_cast<unsigned char>(b[i]) & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < b.size(); ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    const int mas = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    bool todas = mas > 0;
    for (int k = 1; todas && k <= mas; ++k) todas = seguida(i + k);
    if (todas) return true;
  }
  return false;
}

const QString kGuardelo = QStringLiteral("Guárdelo entero en UTF-8, o diga cuál es con --codificacion=utf-8 o "
                                         "--codificacion=windows-1252");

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
  QByteArrayView v;
  if (!Siguiente(v)) return false;
  // Into the room the last line had: no allocation for each line.
  linea.resize(v.size());
  if (!v.isEmpty()) std::memcpy(linea.data(), v.data(), static_cast<size_t>(v.size()));
  return true;
}

bool LectorLineas::Siguiente(QByteArrayView& linea) {
  for (;;) {
    const char* d = buf_.constData();
    const char* fin = FinDeLinea(d + pos_, d + buf_.size());
    // A CR at the end of what was read may be the first half of a CR LF.
    const bool mitad = fin && *fin == '\r' && fin + 1 == d + buf_.size() && !agotada_;
    if ((fin && !mitad) || (agotada_ && pos_ < buf_.size())) {
      const qsizetype hasta = fin ? fin - d : buf_.size();
      linea = QByteArrayView(d + pos_, hasta - pos_);
      pos_ = hasta;
      if (fin) pos_ += (*fin == '\r' && hasta + 1 < buf_.size() && d[hasta + 1] == '\n') ? 2 : 1;
      ++numero_;
      return true;
    }
    if (agotada_) return false;
    buf_.remove(0, pos_);
    pos_ = 0;
    if (buf_.size() > kMaxBloque) {  // one endless line: kept in part, the rest dropped
      larga_ = buf_.left(kMaxBloque);
      linea = larga_;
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

LectorTexto::Clase LectorTexto::Clasificar(QByteArrayView linea) {
  if (codificacion_ == Temario::Codificacion::Windows1252) return Clase::Windows1252;
  bool ascii = false;
  const qsizetype malo = Csv::PrimerByteNoUtf8(linea, &ascii);
  return Clasificar(linea, malo, ascii);
}

LectorTexto::Clase LectorTexto::Clasificar(QByteArrayView linea, qsizetype malo, bool ascii) {
  using Temario::Codificacion;
  if (ascii) return Clase::Ascii;  // the same in every encoding
  const qsizetype n = lineas_.Numero();
  const auto mezcla = [&](const QString& porque) {
    if (!mezclaDicha_) Fallo({n, 0, porque});
    mezclaDicha_ = true;
  };
  if (malo < 0) {
    if (lineaUtf8_ == 0) lineaUtf8_ = n;
    if (lineaNoUtf8_ != 0)
      mezcla(QStringLiteral("es texto UTF-8, pero la línea %1 no lo es: el archivo mezcla dos codificaciones. %2")
                 .arg(lineaNoUtf8_)
                 .arg(kGuardelo));
    return Clase::Utf8;
  }
  const QString donde = QStringLiteral("byte 0x%1 en la posición %2")
                            .arg(static_cast<uchar>(linea[malo]), 2, 16, QLatin1Char('0'))
                            .arg(malo + 1);
  if (codificacion_ == Codificacion::Utf8) {
    // Its bytes are read as U+FFFD: the question is told by the byte, not by that character.
    if (malo_.isEmpty()) malo_ = QStringLiteral("no es texto UTF-8 (%1 de la línea %2)").arg(donde).arg(n);
    mezcla(QStringLiteral("no es texto UTF-8 (%1); guarde el archivo en UTF-8, o importe con "
                          "--codificacion=windows-1252")
               .arg(donde));
    return Clase::Utf8Malo;
  }
  if (TieneUtf8(linea))
    mezcla(
        QStringLiteral("mezcla dos codificaciones: tiene texto UTF-8 y el %1, que no lo es. %2").arg(donde, kGuardelo));
  else if (lineaUtf8_ != 0)
    mezcla(QStringLiteral("no es texto UTF-8 (%1), y la línea %2 sí lo es: el archivo mezcla dos codificaciones. %3")
               .arg(donde)
               .arg(lineaUtf8_)
               .arg(kGuardelo));
  if (lineaNoUtf8_ == 0) lineaNoUtf8_ = n;
  windows1252_ = true;
  return Clase::Windows1252;
}

QString LectorTexto::Decodificar(const QByteArray& linea) {
  switch (Clasificar(linea)) {
    case Clase::Ascii: return QString::fromLatin1(linea);
    case Clase::Utf8:
    case Clase::Utf8Malo: return QString::fromUtf8(linea);
    case Clase::Windows1252: break;
  }
  return Windows1252::Decodificar(linea);
}

void LectorTexto::AnadirUtf8(QByteArrayView linea, QByteArray& destino) {
  Clase clase = Clase::Windows1252;
  const qsizetype antes = destino.size();
  if (codificacion_ != Temario::Codificacion::Windows1252) {
    // Checked as UTF-8 in the pass that copies it: most lines are, and are done then.
    destino.resize(antes + linea.size());
    bool ascii = false;
    const qsizetype malo = Csv::PrimerByteNoUtf8(linea, &ascii, destino.data() + antes);
    clase = Clasificar(linea, malo, ascii);
    if (clase == Clase::Ascii) return;
    // A byte order mark that starts the line is none of its text, as QString::fromUtf8 has it.
    if (clase == Clase::Utf8) {
      if (linea.startsWith("\xEF\xBB\xBF")) destino.remove(antes, 3);
      return;
    }
    destino.truncate(antes);
  }
  if (clase == Clase::Utf8Malo) destino += QString::fromUtf8(linea).toUtf8();  // each bad sequence a U+FFFD
  else Windows1252::AnadirUtf8(linea, destino);
}

void LectorTexto::AvisarCodificacion() {
  if (windows1252_ && !mezclaDicha_) avisos_.prepend(QStringLiteral("no es UTF-8: se ha leído como Windows-1252"));
  windows1252_ = false;
}

void LectorTexto::NoCabe(qsizetype linea, const QString& porque) {
  malo_.clear();
  if (saltar_) Avisar(QStringLiteral("línea %1: se salta la pregunta: %2").arg(linea).arg(porque));
  else Fallo({linea, 0, porque});
}

bool LectorTexto::Cabe(Temario::Pregunta& p, qsizetype linea) {
  QList<QPair<int, QString>> fallos;
  Temario::ComprobarCampos(p, fallos);
  if (fallos.isEmpty()) {
    malo_.clear();
    return true;
  }
  QStringList partes;
  const bool porElByte = !malo_.isEmpty() && std::any_of(fallos.cbegin(), fallos.cend(), [](const auto& f) {
    return f.second.contains(QStringLiteral("(U+FFFD)"));
  });
  if (porElByte) partes << QStringLiteral("la pregunta ") + malo_;
  malo_.clear();
  for (const auto& [columna, texto] : fallos) {
    if (porElByte && texto.startsWith(QStringLiteral("tiene «\uFFFD» (U+FFFD), que"))) continue;
    // "la pregunta está vacía" names its field already.
    if (texto.startsWith(QStringLiteral("la "))) partes << texto;
    else if (columna == 1) partes << QStringLiteral("la pregunta ") + texto;
    else partes << QStringLiteral("la respuesta «%1» %2").arg(Temario::Columnas()[columna - 1], texto);
  }
  NoCabe(linea, partes.join(QStringLiteral("; ")));
  return false;
}

}  // namespace Moodle
