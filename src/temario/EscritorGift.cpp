// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorGift.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  // Bytes written as they are, whatever the field: most of them.
  static const auto kTal = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = kGift[b][0] == 1 && kGift[b][1] == static_cast<char>(b) && b != '\n' && b != '\r';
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
  const char* const pregunta = registro.data();
#ifdef __SSE2__
  // Most questions start with words between single blanks: then the start is the bytes as
  // they are. Seen for the first 64 bytes at once, where the only blanks are " ", "\t"-"\r"
  // and 0xA0, as in the code page's table (otherwise the loop below does it all).
  static const bool kBlancosSabidos = [] {
    for (int b = 0; b < 256; ++b)
      if (kBlanco[b] != (b == ' ' || (b >= 0x09 && b <= 0x0D) || b == 0xA0)) return false;
    return true;
  }();
  const qsizetype mirados = std::min<qsizetype>(largos[0], kLargo + 1);
  if (kBlancosSabidos && mirados > 0) {
    std::uint64_t blancos = 0, raros = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pregunta + 16 * k));
      const __m128i raro =
          _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x08)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x0E))),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))));
      blancos |=
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))))
          << (16 * k);
      raros |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(raro))) << (16 * k);
    }
    const std::uint64_t dentro = mirados >= 64 ? ~0ULL : (1ULL << mirados) - 1;
    if (((raros | (blancos & (blancos >> 1)) | (blancos & 1)) & dentro) == 0) {
      std::memcpy(principio, pregunta, static_cast<size_t>(mirados));
      np = mirados;
    }
  }
  if (np == 0)
#endif
  {
    const char* p = pregunta;
    bool blanco = false;
    // Only the first kLargo + 1 characters decide the title: the rest is not looked at.
    for (qsizetype i = 0; i < largos[0] && np <= kLargo; ++i) {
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
  // p is readable for LongCampo bytes, whatever n: a load may reach into the padding.
  const auto escapar = [&o](const char* p, qsizetype n, bool lineas) {
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
      // Sixteen bytes copied at once, and kept up to the first that may need a look: a control
      // below 0x0E (CR, LF), "#", ":", "=", "\\", 0x7B-0x7F ("{", "}", "~") or beyond ASCII.
      // A plain byte taken for one ("|") is merely written below, as it is.
      Temario::CopiarLlanos(p, i, n, o, [](__m128i v) {
        return _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x7A)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x0E))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('#')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':')))),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
      });
      if (i >= n) break;
#endif
      const auto b = static_cast<unsigned char>(p[i]);
      if (kTal[b]) {
        *o++ = static_cast<char>(b);
        continue;
      }
      if (lineas && (b == '\n' || (b == '\r' && i + 1 < n && p[i + 1] == '\n'))) {
        if (b == '\r') ++i;
        *o++ = '\\';
        *o++ = 'n';
        continue;
      }
      const auto& g = kGift[b];
      std::memcpy(o, g.data() + 1, 3);  // at most three bytes; the room has more
      o += g[0];
    }
  };
  poner("::", 2);
  poner(prefijo.constData(), prefijo.size());
  // The number, zeros before it up to cifras digits.
  char cifrasDe[24];
  int nc = 0;
  for (unsigned long long v = static_cast<unsigned long long>(numero); v > 0 || nc == 0; v /= 10)
    cifrasDe[sizeof cifrasDe - 1 - nc++] = static_cast<char>('0' + v % 10);
  while (nc < cifras && nc < static_cast<int>(sizeof cifrasDe)) cifrasDe[sizeof cifrasDe - 1 - nc++] = '0';
  poner(cifrasDe + sizeof cifrasDe - nc, nc);
  poner("\\: ", 3);
  escapar(principio, np, false);
  if (cortado) poner("\xE2\x80\xA6", 3);
  poner("::", 2);
  static const char* const kAntes[] = {"", " {\n=", "\n~", "\n~"};
  static const qsizetype kLargoAntes[] = {0, 4, 2, 2};
  for (int c = 0; c < 4; ++c) {
    const char* p = registro.data() + InicioCampo(0, c);
    poner(kAntes[c], kLargoAntes[c]);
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
