/*
 * Cuts a stream of bytes into CSV rows and fields, and finds bytes that are not UTF-8. Lector
 * pulls chunks from a Fuente into one buffer through Rellenar; Mirar looks ahead in it and
 * Siguiente walks it field by field, reporting quoting faults and going on unless quotes stay
 * open. The separator must be settled and a byte order mark dropped before the first row, so
 * Siguiente goes through Separador itself. Leer runs the same reader over bytes in memory.
 */
#include "temario/Csv.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr QByteArrayView kBom("\xEF\xBB\xBF");
constexpr qsizetype kTrozo = 1 << 16;
constexpr qsizetype kMaxPrimeraLinea = 1 << 20;  // enough of the first row to tell its separator

bool FinDeLinea(char c) { return c == '\r' || c == '\n'; }
}  // namespace

namespace Csv {

char DetectarSeparador(QByteArrayView d) {
  if (d.startsWith(kBom)) d = d.sliced(kBom.size());
  int comas = 0, puntosYComa = 0;
  bool dentro = false;
  for (qsizetype i = 0; i < d.size(); ++i) {
    const char c = d[i];
    if (c == '"') dentro = !dentro;  // a doubled quote flips twice
    else if (dentro) continue;
    else if (FinDeLinea(c)) break;
    else if (c == ',') ++comas;
    else if (c == ';') ++puntosYComa;
  }
  // Three separators make four fields, so a count of exactly 3 beats a larger one: in "a, b, c, d,
  // e;x;y;z" the 4 commas lose to the 3 semicolons.
  if ((puntosYComa == 3) != (comas == 3)) return puntosYComa == 3 ? ';' : ',';
  return puntosYComa > comas ? ';' : ',';
}

Lector::Lector(Fuente fuente, char separador) : fuente_(std::move(fuente)), sep_(separador) {}

// Makes hasta bytes available from pos_, or returns false when the input ends first. It may move
// the unread bytes to the front and reallocate buf_, so indexes and pointers taken before the call
// no longer hold: callers store their progress in pos_ first.
bool Lector::Rellenar(qsizetype hasta) {
  while (fin_ - pos_ < hasta && !agotada_) {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.constData() + pos_, static_cast<size_t>(fin_ - pos_));
      fin_ -= pos_;
      pos_ = 0;
    }
    if (buf_.size() - fin_ < kTrozo) buf_.resize(fin_ + kTrozo);
    // Cleared so that a source that fails without setting errno is reported as EIO, not with a
    // stale code.
    errno = 0;
    const qsizetype r = fuente_(buf_.data() + fin_, buf_.size() - fin_);
    if (r <= 0) {
      if (r < 0) errno_ = errno ? errno : EIO;
      agotada_ = true;
      break;
    }
    fin_ += r;
  }
  return fin_ - pos_ >= hasta;
}

// The cast to unsigned char keeps a 0xFF byte (255) apart from the -1 of the end.
int Lector::Mirar(qsizetype k) {
  if (pos_ + k < fin_ || Rellenar(k + 1)) return static_cast<unsigned char>(buf_[pos_ + k]);
  return -1;
}

char Lector::Separador() {
  if (empezado_) return sep_;
  empezado_ = true;
  // Dropped even when the separator was given: left in, the mark would join the first field and
  // hide a quote that opens it.
  if (Mirar(0) == 0xEF && Mirar(1) == 0xBB && Mirar(2) == 0xBF) Avanzar(3);
  if (sep_ == 0) {
    // The first row, quotes and all, as far as it goes.
    qsizetype k = 0;
    bool dentro = false;
    for (int c; k < kMaxPrimeraLinea && (c = Mirar(k)) >= 0; ++k) {
      if (c == '"') dentro = !dentro;
      else if (!dentro && FinDeLinea(static_cast<char>(c))) break;
    }
    // k counts from pos_, which looking ahead does not advance, so it holds even if a refill moved
    // the buffer.
    sep_ = DetectarSeparador(QByteArrayView(buf_.constData() + pos_, k));
  }
  return sep_;
}

bool Lector::Siguiente(Fila& f, QList<Fallo>& fallos) {
  const char sep = Separador();
  // A line break that ends the input starts no further row, but an empty line between rows is a
  // row of one empty field.
  if (Mirar() < 0) return false;
  f = Fila{};
  f.numero = ++fila_;
  f.linea = linea_;
  auto fallo = [&](qsizetype enLinea, int columna, const QString& texto) {
    Fallo x{fila_, columna, texto};
    if (enLinea != fila_) x.texto += QStringLiteral(" (línea %1 del archivo)").arg(enLinea);
    fallos << x;
  };
  for (;;) {
    const int columna = static_cast<int>(f.numCampos) + 1;
    QByteArray campo;
    qsizetype largo = 0;
    auto anadir = [&](const char* p, qsizetype n) {
      if (largo < kMaxCampo) campo.append(p, std::min(n, kMaxCampo - largo));
      largo += n;
    };
    // Takes bytes up to a separator or line end, across refills, and warns of a stray quote once
    // per field at most. After closing quotes it is called with false, since that fault is already
    // told: "ab"cd yields abcd.
    auto sinComillas = [&](bool avisar) {
      bool avisado = !avisar;
      for (;;) {
        if (pos_ >= fin_ && !Rellenar(1)) break;
        qsizetype i = pos_;
        while (i < fin_) {
          const char c = buf_[i];
          if (c == sep || FinDeLinea(c)) break;
          if (c == '"' && !avisado) {
            fallo(linea_, columna,
                  QStringLiteral("tiene comillas, pero el campo no empieza por ellas (un campo con comillas va "
                                 "entero entre comillas, y cada comilla de dentro, doble)"));
            avisado = true;
          }
          ++i;
        }
        anadir(buf_.constData() + pos_, i - pos_);
        pos_ = i;
        if (i < fin_) break;
      }
    };
    if (Mirar() == '"') {
      const qsizetype lineaInicio = linea_;
      Avanzar();
      bool cerrado = false;
      for (;;) {
        if (pos_ >= fin_ && !Rellenar(1)) break;
        qsizetype i = pos_;
        while (i < fin_ && buf_[i] != '"' && !FinDeLinea(buf_[i])) ++i;
        anadir(buf_.constData() + pos_, i - pos_);
        pos_ = i;
        if (pos_ >= fin_) continue;
        // A copy, because Mirar(1) below may refill and move the buffer.
        const char c = buf_[pos_];
        if (c == '"') {
          if (Mirar(1) == '"') {
            anadir("\"", 1);
            Avanzar(2);
            continue;
          }
          Avanzar();
          cerrado = true;
          break;
        }
        // A line break inside the field: CR LF is one line of the file, not two.
        if (c == '\n' || Mirar(1) != '\n') ++linea_;
        anadir(&c, 1);
        Avanzar();
      }
      if (!cerrado) {
        fallo(lineaInicio, columna, QStringLiteral("abre unas comillas que no se cierran"));
        return false;
      }
      const int c = Mirar();
      if (c >= 0 && c != sep && !FinDeLinea(static_cast<char>(c))) {
        fallo(linea_, columna, QStringLiteral("tiene texto después de las comillas que cierran el campo"));
        sinComillas(false);
      }
    } else {
      sinComillas(true);
    }
    // Counts every field but keeps the first kMaxCampos. A field of 70000 bytes is kept as 65536,
    // with 70000 in largos.
    if (f.numCampos++ < kMaxCampos) {
      f.campos << campo;
      f.largos << largo;
    }
    if (Mirar() == sep) {
      Avanzar();
      continue;
    }
    break;
  }
  const int c = Mirar();
  if (c == '\r') {
    Avanzar();
    if (Mirar() == '\n') Avanzar();
    ++linea_;
  } else if (c == '\n') {
    Avanzar();
    ++linea_;
  }
  return true;
}

// The bytes are not copied, so they must outlive the source. The offset lives in the closure: a
// copy of the Fuente goes on by itself from where it was copied.
Fuente DesdeMemoria(QByteArrayView datos) {
  return [datos, hecho = qsizetype(0)](char* destino, qsizetype n) mutable {
    const qsizetype k = std::min(n, datos.size() - hecho);
    if (k > 0) std::memcpy(destino, datos.data() + hecho, static_cast<size_t>(k));
    hecho += k;
    return k;
  };
}

Lectura Leer(QByteArrayView datos, char separador) {
  Lectura l;
  Lector lector(DesdeMemoria(datos), separador);
  l.separador = lector.Separador();
  Fila f;
  while (lector.Siguiente(f, l.fallos)) l.filas << f;
  return l;
}

qsizetype PrimerByteNoUtf8(QByteArrayView b) {
  const qsizetype n = b.size();
  qsizetype i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int resto;
    char32_t valor, minimo;
    if (c >= 0xC2 && c <= 0xDF) {
      resto = 1, valor = c & 0x1F, minimo = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      resto = 2, valor = c & 0x0F, minimo = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      resto = 3, valor = c & 0x07, minimo = 0x10000;
    } else {
      return i;
    }
    if (i + resto >= n) return i;  // cut short by the end
    for (int k = 1; k <= resto; ++k) {
      const auto s = static_cast<unsigned char>(b[i + k]);
      if ((s & 0xC0) != 0x80) return i;
      valor = (valor << 6) | (s & 0x3F);
    }
    // The minimum rejects overlong forms: E2 82 AC gives 0x20AC, above 0x800, and passes; E0 80 80
    // gives 0 and fails.
    if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) return i;
    i += resto + 1;
  }
  return -1;
}

}  // namespace Csv
