// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorXml.h"

#include <array>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"

namespace Xml {

namespace {

// Each byte of the code page as XML text in UTF-8: its length, then the bytes. The markup's
// characters as entities; the controls XML cannot hold at all, as nothing (the check tells them).
using Tabla = std::array<std::array<char, 8>, 256>;
const Tabla& TablaXml() {
  static const Tabla t = [] {
    Tabla t{};
    QByteArray todos(256, '\0');
    for (int b = 0; b < 256; ++b) todos[b] = static_cast<char>(b);
    const QString codigo = Windows1252::Decodificar(todos);
    for (int b = 0; b < 256; ++b) {
      QByteArray u;
      if (b == '&') u = "&amp;";
      else if (b == '<') u = "&lt;";
      else if (b == '>') u = "&gt;";
      else if (b == '\r' || b == '\n') u = "\n";
      else if (b < 0x20 && b != '\t') u = QByteArray();
      else u = QString(codigo[b]).toUtf8();
      t[b][0] = static_cast<char>(u.size());
      std::memcpy(&t[b][1], u.constData(), static_cast<size_t>(u.size()));
    }
    return t;
  }();
  return t;
}

// The first n bytes at p as XML text; a CR before an LF left out, the LF being the line break.
// Runs of plain ASCII copied sixteen bytes at a time (o has room for sixteen past the text).
char* Texto(const char* p, qsizetype n, char* o) {
  const Tabla& t = TablaXml();
  for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
    while (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      // Compared as signed, the bytes from 0x80 are below 0x20.
      const __m128i raro = _mm_or_si128(
          _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')))));
      const int r = _mm_movemask_epi8(raro);
      const int k = r ? __builtin_ctz(static_cast<unsigned>(r)) : 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      o += k;
      i += k;
      if (k < 16) break;
    }
    if (i >= n) break;
#endif
    const auto b = static_cast<unsigned char>(p[i]);
    if (b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != '>') {
      *o++ = static_cast<char>(b);
      continue;
    }
    if (b == '\r' && i + 1 < n && p[i + 1] == '\n') continue;
    const auto& e = t[b];
    std::memcpy(o, &e[1], 7);
    o += e[0];
  }
  return o;
}

void Poner(char*& o, QByteArrayView t) {
  std::memcpy(o, t.data(), static_cast<size_t>(t.size()));
  o += t.size();
}

constexpr qsizetype kLargo = 50;  // the question's start in a name, about

QByteArray Escapado(const QString& t) {
  return t.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\"")).toUtf8();
}

}  // namespace

QByteArray Cabecera(const QString& nombre) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n  <question type=\"category\">\n    <category>\n"
         "      <text>$course$/top/" +
         Escapado(nombre) + "</text>\n    </category>\n  </question>\n";
}

QByteArray Pie() { return "</quiz>\n"; }

Escritor::Escritor(const QString& nombre, int cifras)
    : prefijo_("  <question type=\"multichoice\">\n    <name>\n      <text>" +
               Escapado((nombre.isEmpty() ? QStringLiteral("Pregunta") : nombre) + u' ')),
      cifras_(cifras) {}

qsizetype Escritor::Maximo() const { return prefijo_.size() + 32 + 6 * kLargo + 4 * 7 * LongCampo + 1024; }

char* Escritor::Registro(char* o, const char* registro, qsizetype numero, Temario::Campo campos[4]) {
  for (int k = 0; k < 4; ++k) Temario::RevisarCampo(registro + k * LongCampo, campos[k]);
  Poner(o, prefijo_);
  char cifras[24];
  const int nc = std::snprintf(cifras, sizeof cifras, "%0*lld", cifras_, static_cast<long long>(numero));
  Poner(o, QByteArrayView(cifras, nc));
  Poner(o, ": ");
  // The question's start on its first line, cut near kLargo characters.
  qsizetype n = 0;
  while (n < campos[0].largo && n < kLargo && registro[n] != '\r' && registro[n] != '\n') ++n;
  const bool cortado = n == kLargo && n < campos[0].largo && registro[n] != '\r' && registro[n] != '\n';
  while (n > 0 && registro[n - 1] == ' ') --n;
  o = Texto(registro, n, o);
  if (cortado) Poner(o, "\xE2\x80\xA6");
  Poner(o, "</text>\n    </name>\n    <questiontext format=\"plain_text\">\n      <text>");
  o = Texto(registro, campos[0].largo, o);
  Poner(o, "</text>\n    </questiontext>\n    <defaultgrade>1</defaultgrade>\n    <single>true</single>\n"
           "    <shuffleanswers>true</shuffleanswers>\n    <answernumbering>abc</answernumbering>\n");
  for (int k = 1; k < 4; ++k) {
    Poner(o, k == 1 ? QByteArrayView("    <answer fraction=\"100\" format=\"plain_text\">\n      <text>")
                    : QByteArrayView("    <answer fraction=\"0\" format=\"plain_text\">\n      <text>"));
    o = Texto(registro + k * LongCampo, campos[k].largo, o);
    Poner(o, "</text>\n    </answer>\n");
  }
  Poner(o, "  </question>\n");
  return o;
}

}  // namespace Xml
