#include "temario/EscritorGift.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"

#include "temario/EscritorCsv.h"
#include "temario/Gift.h"
#include "temario/Temario.h"


namespace Gift {

QString Escapar(const QString& texto) {
  QString r;
  r.reserve(texto.size() + 8);
  for (const QChar c : texto) {
    if (c == u'\n') r += QStringLiteral("\\n");
    else {
      if (kReservados.contains(c)) r += u'\\';
      r += c;
    }
  }
  return r;
}

QByteArray Categoria(const QString& nombre) {
  return QStringLiteral("$CATEGORY: $course$/%1\n\n").arg(nombre).toUtf8();
}

// Written straight from the code page's bytes, as the CSV writer does: what a text in between
// would cost is most of an export's time. The same text as Escapar over the record's cells.
void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero, const QString& nombre, int cifras,
                   const qsizetype* largosDados) {
  // Each byte of a field as GIFT writes it in UTF-8: its length, then the bytes.
  static const auto kGift = [] {
    std::array<std::array<char, 4>, 256> t{};
    for (int b = 0; b < 256; ++b) {
      QByteArray u = Windows1252::Decodificar(QByteArray(1, static_cast<char>(b))).toUtf8();
      if (kReservados.contains(QChar(b))) u.prepend('\\');
      t[b][0] = static_cast<char>(u.size());
      for (qsizetype k = 0; k < u.size(); ++k) t[b][k + 1] = u[k];
    }
    return t;
  }();
  // What QString::simplified() takes for blanks, among the code page's characters.
  static const auto kBlanco = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const QString c = Windows1252::Decodificar(QByteArray(1, static_cast<char>(b)));
      t[b] = c.size() == 1 && c[0].isSpace();
    }
    return t;
  }();
  // The title's start, "nombre ", escaped once for the whole export.
  static QString ultimo;
  static QByteArray prefijo;
  static bool hecho = false;
  if (!hecho || ultimo != nombre) {
    ultimo = nombre;
    prefijo = Escapar((nombre.isEmpty() ? QStringLiteral("Pregunta") : nombre) + u' ').toUtf8();
    hecho = true;
  }
  qsizetype propios[4];
  if (largosDados == nullptr) Temario::LargosDeCampos(registro, propios);
  const qsizetype* largos = largosDados ? largosDados : propios;
  // The question's start on one line: blanks folded, cut at a blank near 50 characters.
  constexpr qsizetype kLargo = 50;
  char principio[LongCampo];
  qsizetype np = 0;
  {
    const char* p = registro.data();
    bool blanco = false;
    for (qsizetype i = 0; i < largos[0]; ++i) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (kBlanco[b]) {
        blanco = np > 0;
        continue;
      }
      if (blanco) principio[np++] = ' ';
      blanco = false;
      principio[np++] = static_cast<char>(b);
    }
  }
  bool cortado = false;
  if (np > kLargo) {
    qsizetype blanco = kLargo;
    while (blanco >= 0 && principio[blanco] != ' ') --blanco;
    np = blanco > kLargo / 2 ? blanco : kLargo;
    cortado = true;
  }
  // Room for the worst case, written through a pointer.
  const qsizetype antes = destino.size();
  destino.resize(antes + prefijo.size() + 32 + 4 * np + 4 * (4 * LongCampo + 8) + 40);
  char* o = destino.data() + antes;
  const auto poner = [&o](const char* t, qsizetype n) {
    std::memcpy(o, t, static_cast<size_t>(n));
    o += n;
  };
  const auto escapar = [&o, &poner](const char* p, qsizetype n, bool lineas) {
    for (qsizetype i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (lineas && (b == '\n' || (b == '\r' && i + 1 < n && p[i + 1] == '\n'))) {
        if (b == '\r') ++i;
        *o++ = '\\';
        *o++ = 'n';
        continue;
      }
      const auto& g = kGift[b];
      if (g[0] == 1) *o++ = g[1];
      else poner(g.data() + 1, g[0]);
    }
  };
  poner("::", 2);
  poner(prefijo.constData(), prefijo.size());
  char cifrasDe[24];
  const int nc = std::snprintf(cifrasDe, sizeof cifrasDe, "%0*lld", cifras, static_cast<long long>(numero));
  poner(cifrasDe, nc);
  poner("\\: ", 3);
  escapar(principio, np, false);
  if (cortado) poner("\xE2\x80\xA6", 3);
  poner("::", 2);
  static const char* const kAntes[] = {"", " {\n=", "\n~", "\n~"};
  for (int c = 0; c < 4; ++c) {
    const char* p = registro.data() + InicioCampo(0, c);
    poner(kAntes[c], static_cast<qsizetype>(std::strlen(kAntes[c])));
    // What Moodle would read as a format marker ("[html]") is marked plain text first. After a
    // "~" it reads a weight ("%50%"), so a wrong answer that starts with "%" gets one of its
    // own first; after a "=" it does not, so a right one goes as it is.
    if (largos[c] > 0 && p[0] == '[') poner("[plain]", 7);
    else if (c >= 2 && largos[c] > 0 && p[0] == '%') poner("%0%", 3);
    escapar(p, largos[c], true);
  }
  poner("\n}\n\n", 4);
  destino.resize(o - destino.constData());
}

}  // namespace Gift
