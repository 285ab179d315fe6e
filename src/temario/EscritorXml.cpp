// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorXml.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"
#include "temario/Nucleo.h"

namespace Xml {

namespace {

// Each byte of the code page as XML text in UTF-8: its length, then the bytes. The markup's
// characters as entities, or as they are inside CDATA; the controls XML cannot hold at all, as
// nothing (the check tells them).
using Tabla = std::array<std::array<char, 8>, 256>;
Tabla HacerTabla(bool cdata) {
  Tabla t{};
  QByteArray todos(256, '\0');
  for (int b = 0; b < 256; ++b) todos[b] = static_cast<char>(b);
  const QString codigo = Windows1252::Decodificar(todos);
  for (int b = 0; b < 256; ++b) {
    QByteArray u;
    if (!cdata && b == '&') u = "&amp;";
    else if (!cdata && b == '<') u = "&lt;";
    else if (!cdata && b == '>') u = "&gt;";
    else if (b == '\r' || b == '\n') u = "\n";
    else if (b < 0x20 && b != '\t') u = QByteArray();
    else u = QString(codigo[b]).toUtf8();
    t[b][0] = static_cast<char>(u.size());
    std::memcpy(&t[b][1], u.constData(), static_cast<size_t>(u.size()));
  }
  return t;
}

// The first n bytes at p as XML text, inside CDATA or not; a CR before an LF left out, the LF
// being the line break. In CDATA, runs of plain ASCII are copied by the byte kernel, and a "]]>"
// is cut in two sections (o has room for sixteen bytes past the text).
char* Texto(const char* p, qsizetype n, char* o, bool cdata) {
  static const Tabla kTablas[2] = {HacerTabla(false), HacerTabla(true)};
  const Tabla& t = kTablas[cdata];
  const char* s = p;
  const char* const fin = p + n;
  while (s < fin) {
    if (cdata) {
      qsizetype k = 0;
      bool vacio = true;
      Nucleo::TramoAscii(s, fin, o, k, LongRegistro * 4, vacio, ']');
      o += k;
      if (s >= fin) break;
    }
    const auto b = static_cast<unsigned char>(*s);
    if (cdata && b == ']' && fin - s >= 3 && s[1] == ']' && s[2] == '>') {
      std::memcpy(o, "]]]]><![CDATA[>", 15);
      o += 15;
      s += 3;
      continue;
    }
    ++s;
    if (b == '\r' && s < fin && *s == '\n') continue;
    const auto& e = t[b];
    std::memcpy(o, &e[1], 7);
    o += e[0];
  }
  return o;
}

// A field's text element, its text in CDATA so that "<" and "&" go as they are.
char* Elemento(const char* p, qsizetype n, char* o) {
  if (n == 0) {
    std::memcpy(o, "<text></text>", 13);
    return o + 13;
  }
  std::memcpy(o, "<text><![CDATA[", 15);
  o = Texto(p, n, o + 15, true);
  std::memcpy(o, "]]></text>", 10);
  return o + 10;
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
  o = Texto(registro, n, o, false);
  if (cortado) Poner(o, "\xE2\x80\xA6");
  Poner(o, "</text>\n    </name>\n    <questiontext format=\"plain_text\">\n      ");
  o = Elemento(registro, campos[0].largo, o);
  Poner(o, "\n    </questiontext>\n    <defaultgrade>1</defaultgrade>\n    <single>true</single>\n"
           "    <shuffleanswers>true</shuffleanswers>\n    <answernumbering>abc</answernumbering>\n");
  for (int k = 1; k < 4; ++k) {
    Poner(o, k == 1 ? QByteArrayView("    <answer fraction=\"100\" format=\"plain_text\">\n      ")
                    : QByteArrayView("    <answer fraction=\"0\" format=\"plain_text\">\n      "));
    o = Elemento(registro + k * LongCampo, campos[k].largo, o);
    Poner(o, "\n    </answer>\n");
  }
  Poner(o, "  </question>\n");
  return o;
}

}  // namespace Xml
