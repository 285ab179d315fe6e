#include "temario/Csv.h"

namespace {
constexpr QByteArrayView kBom("\xEF\xBB\xBF");

bool FinDeLinea(char c) { return c == '\r' || c == '\n'; }

// Moves past one line end (CR LF, LF or CR) at i, if there is one.
bool SaltarFinDeLinea(QByteArrayView d, qsizetype& i) {
  if (i >= d.size() || !FinDeLinea(d[i])) return false;
  if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') ++i;
  ++i;
  return true;
}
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

Lectura Leer(QByteArrayView d, char separador) {
  Lectura l;
  if (d.startsWith(kBom)) d = d.sliced(kBom.size());
  const char sep = separador ? separador : DetectarSeparador(d);
  l.separador = sep;
  const qsizetype n = d.size();
  qsizetype i = 0;
  qsizetype fila = 0;
  qsizetype linea = 1;  // the text file's own line, for a fault inside a field that spans lines
  auto fallo = [&](qsizetype enLinea, int columna, const QString& texto) {
    Fallo f{fila, columna, texto};
    if (enLinea != fila) f.texto += QStringLiteral(" (línea %1 del archivo)").arg(enLinea);
    l.fallos << f;
  };
  while (i < n) {
    Fila f;
    f.numero = ++fila;
    f.linea = linea;
    for (;;) {
      const int columna = static_cast<int>(f.campos.size()) + 1;
      QByteArray campo;
      if (i < n && d[i] == '"') {
        const qsizetype lineaInicio = linea;
        ++i;
        bool cerrado = false;
        while (i < n) {
          const char c = d[i];
          if (c == '"') {
            if (i + 1 < n && d[i + 1] == '"') {
              campo += '"';
              i += 2;
              continue;
            }
            ++i;
            cerrado = true;
            break;
          }
          if (c == '\n' || (c == '\r' && !(i + 1 < n && d[i + 1] == '\n'))) ++linea;
          campo += c;
          ++i;
        }
        if (!cerrado) {
          fallo(lineaInicio, columna, QStringLiteral("abre unas comillas que no se cierran"));
          f.campos << campo;
          l.filas << f;
          l.sinCerrar = true;
          return l;
        }
        if (i < n && d[i] != sep && !FinDeLinea(d[i])) {
          fallo(linea, columna, QStringLiteral("tiene texto después de las comillas que cierran el campo"));
          while (i < n && d[i] != sep && !FinDeLinea(d[i])) campo += d[i++];
        }
      } else {
        const qsizetype inicio = i;
        bool avisado = false;
        while (i < n && d[i] != sep && !FinDeLinea(d[i])) {
          if (d[i] == '"' && !avisado) {
            fallo(linea, columna,
                  QStringLiteral("tiene comillas, pero el campo no empieza por ellas (un campo con comillas va "
                                 "entero entre comillas, y cada comilla de dentro, doble)"));
            avisado = true;
          }
          ++i;
        }
        campo = d.sliced(inicio, i - inicio).toByteArray();
      }
      f.campos << campo;
      if (i < n && d[i] == sep) {
        ++i;
        continue;
      }
      break;
    }
    if (SaltarFinDeLinea(d, i)) ++linea;
    l.filas << f;
  }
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
    if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) return i;
    i += resto + 1;
  }
  return -1;
}

QByteArray EscribirFila(const QStringList& campos, char separador) {
  QByteArray fila;
  for (qsizetype k = 0; k < campos.size(); ++k) {
    if (k > 0) fila += separador;
    fila += '"';
    fila += campos[k].toUtf8().replace('"', "\"\"");
    fila += '"';
  }
  fila += "\r\n";
  return fila;
}

}  // namespace Csv
