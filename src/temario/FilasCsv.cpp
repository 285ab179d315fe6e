// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a CSV (Csv::Lector in LectorCsv.h): quotes undone, line ends and faults of quoting
// told, read in pieces so that memory stays flat.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "temario/LectorCsv.h"
#include "temario/Nucleo.h"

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
  if ((puntosYComa == 3) != (comas == 3)) return puntosYComa == 3 ? ';' : ',';
  return puntosYComa > comas ? ';' : ',';
}

Lector::Lector(Fuente fuente, char separador) : fuente_(std::move(fuente)), sep_(separador) {}

bool Lector::Rellenar(qsizetype hasta) {
  while (fin_ - pos_ < hasta && !agotada_) {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.constData() + pos_, static_cast<size_t>(fin_ - pos_));
      fin_ -= pos_;
      pos_ = 0;
    }
    if (buf_.size() - fin_ < kTrozo) buf_.resize(fin_ + kTrozo);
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

int Lector::MirarLejos(qsizetype k) {
  if (pos_ + k < fin_ || Rellenar(k + 1)) return static_cast<unsigned char>(buf_.constData()[pos_ + k]);
  return -1;
}

char Lector::Separador() {
  if (empezado_) return sep_;
  empezado_ = true;
  if (Mirar(0) == 0xEF && Mirar(1) == 0xBB && Mirar(2) == 0xBF) Avanzar(3);
  if (sep_ == 0) {
    // The first row, quotes and all, as far as it goes.
    qsizetype k = 0;
    bool dentro = false;
    for (int c; k < kMaxPrimeraLinea && (c = Mirar(k)) >= 0; ++k) {
      if (c == '"') dentro = !dentro;
      else if (!dentro && FinDeLinea(static_cast<char>(c))) break;
    }
    sep_ = DetectarSeparador(QByteArrayView(buf_.constData() + pos_, k));
  }
  return sep_;
}

bool Lector::Siguiente(Fila& f, QList<Fallo>& fallos) {
  const char sep = Separador();
  if (Mirar() < 0) return false;
  // The last row's lists and fields filled again: their room stays, nothing is allocated.
  f.numero = ++fila_;
  f.linea = linea_;
  f.numCampos = 0;
  f.entreComillas = true;
  auto fallo = [&](qsizetype enLinea, int columna, const QString& texto) {
    Fallo x{fila_, columna, texto};
    if (enLinea != fila_) x.texto += QStringLiteral(" (línea %1 del archivo)").arg(enLinea);
    fallos << x;
  };
  for (;;) {
    const int columna = static_cast<int>(f.numCampos) + 1;
    const bool guardado = f.numCampos < kMaxCampos;
    if (guardado && f.campos.size() <= f.numCampos) f.campos.emplace_back();
    QByteArray& campo = guardado ? f.campos[f.numCampos] : sobrante_;
    // The field's bytes go in runs into its room as it stands, grown when they need more; its
    // size is set once at the end.
    campo.resize(std::max<qsizetype>(campo.capacity(), 64));
    qsizetype usado = 0, largo = 0;
    auto anadir = [&](const char* p, qsizetype n) {
      if (guardado && largo < kMaxCampo) {
        const qsizetype k = std::min(n, kMaxCampo - largo);
        if (usado + k > campo.size()) campo.resize(std::max(usado + k, 2 * campo.size()));
        std::memcpy(campo.data() + usado, p, static_cast<size_t>(k));
        usado += k;
      }
      largo += n;
    };
    auto sinComillas = [&](bool avisar) {
      bool avisado = !avisar;
      for (;;) {
        if (pos_ >= fin_ && !Rellenar(1)) break;
        // Once told, a quote is text like any other.
        const qsizetype i = Nucleo::Proximo(buf_.constData(), pos_, fin_, sep, '\r', '\n', avisado ? sep : '"');
        anadir(buf_.constData() + pos_, i - pos_);
        pos_ = i;
        if (i >= fin_) continue;
        if (buf_.constData()[i] != '"') break;
        fallo(linea_, columna,
              QStringLiteral("tiene comillas, pero el campo no empieza por ellas (un campo con comillas va "
                             "entero entre comillas, y cada comilla de dentro, doble)"));
        avisado = true;
        anadir("\"", 1);
        Avanzar();
      }
    };
    if (Mirar() == '"') {
      const qsizetype lineaInicio = linea_;
      Avanzar();
      bool cerrado = false;
      for (;;) {
        if (pos_ >= fin_ && !Rellenar(1)) break;
        const qsizetype i = Nucleo::Proximo(buf_.constData(), pos_, fin_, '"', '\r', '\n', '"');
        anadir(buf_.constData() + pos_, i - pos_);
        pos_ = i;
        if (pos_ >= fin_) continue;
        const char c = buf_.constData()[pos_];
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
        campo.resize(usado);
        fallo(lineaInicio, columna, QStringLiteral("abre unas comillas que no se cierran"));
        return false;
      }
      const int c = Mirar();
      if (c >= 0 && c != sep && !FinDeLinea(static_cast<char>(c))) {
        fallo(linea_, columna, QStringLiteral("tiene texto después de las comillas que cierran el campo"));
        sinComillas(false);
      }
    } else {
      f.entreComillas = false;
      sinComillas(true);
    }
    campo.resize(usado);
    if (guardado) {
      if (f.largos.size() <= f.numCampos) f.largos.append(largo);
      else f.largos[f.numCampos] = largo;
    }
    ++f.numCampos;
    if (Mirar() == sep) {
      Avanzar();
      continue;
    }
    break;
  }
  f.campos.resize(std::min<qsizetype>(f.numCampos, kMaxCampos));
  f.largos.resize(f.campos.size());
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

}  // namespace Csv
