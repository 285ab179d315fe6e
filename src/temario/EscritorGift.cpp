// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorGift.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"

#include "temario/Gift.h"
#include "temario/Nucleo.h"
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

namespace {

// The code page's 256 characters, decoded at once: a table built from them costs the start of
// every run.
const QString& CodigoEntero() {
  static const QString t = [] {
    QByteArray todos(256, '\0');
    for (int b = 0; b < 256; ++b) todos[b] = static_cast<char>(b);
    return Windows1252::Decodificar(todos);
  }();
  return t;
}

// Each byte of a text as GIFT writes it in UTF-8: its length, then the bytes.
const Temario::TablaBytes& TablaGift() {
  static const auto t = [] {
    Temario::TablaBytes t{};
    const QString& codigo = CodigoEntero();
    for (int b = 0; b < 256; ++b) {
      const char16_t c = codigo[b].unicode();
      char u[4];
      int n = 0;
      if (kReservados.contains(QChar(b))) u[n++] = '\\';
      if (c < 0x80) {
        u[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        u[n++] = static_cast<char>(0xC0 | c >> 6);
        u[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        u[n++] = static_cast<char>(0xE0 | c >> 12);
        u[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        u[n++] = static_cast<char>(0x80 | (c & 0x3F));
      }
      t[b][0] = static_cast<char>(n);
      for (int k = 0; k < n; ++k) t[b][k + 1] = u[k];
    }
    return t;
  }();
  return t;
}

// The same for an answer or the question, where a line break is written "\n".
const Temario::TablaBytes& TablaCampos() {
  static const auto t = [] {
    Temario::TablaBytes t = TablaGift();
    t['\n'] = {2, '\\', 'n'};
    return t;
  }();
  return t;
}

constexpr qsizetype kLargo = 50;  // the question's start in a title, about

// The writer's own texts around the answers: what Moodle would read as a format marker
// ("[html]"), or as HTML ("<b>", "&amp;": its own format lets HTML through), is marked plain
// text first. After a "~" it reads a weight ("%50%"), so a wrong answer that starts with "%"
// gets one of its own first; after a "=" it does not, so a right one goes as it is. By
// whether the text is to be marked plain (1) and whether it starts with "%" (2).
const Temario::Marco kPlano(QByteArrayView("[plain]")), kFin(QByteArrayView("\n}\n\n"));
const Temario::Marco kAntes[3][4] = {
    {Temario::Marco(QByteArrayView(" {\n=")), Temario::Marco(QByteArrayView(" {\n=[plain]")),
     Temario::Marco(QByteArrayView(" {\n=")), Temario::Marco(QByteArrayView(" {\n=[plain]"))},
    {Temario::Marco(QByteArrayView("\n~")), Temario::Marco(QByteArrayView("\n~[plain]")),
     Temario::Marco(QByteArrayView("\n~%0%")), Temario::Marco(QByteArrayView("\n~%0%[plain]"))},
    {Temario::Marco(QByteArrayView("\n~")), Temario::Marco(QByteArrayView("\n~[plain]")),
     Temario::Marco(QByteArrayView("\n~%0%")), Temario::Marco(QByteArrayView("\n~%0%[plain]"))}};

// Whether a text of n bytes at p starts with what Moodle takes as a marker, or holds markup.
bool Plano(const char* p, qsizetype n) {
  return (n > 0 && p[0] == '[') || Nucleo::Proximo(p, 0, n, '<', '&', '<', '&') < n;
}

}  // namespace

Escritor::Escritor(const QString& nombre, int cifras)
    : prefijo_(Escapar((nombre.isEmpty() ? QStringLiteral("Pregunta") : nombre) + u' ').toUtf8()), cifras_(cifras) {}

qsizetype Escritor::Maximo() const {
  return 2 + prefijo_.size() + 24 + 3 + 4 * (kLargo + 1) + 3 + 2 + 4 * (4 + 7 + 3 * LongCampo) + 4 + 48;
}

// Written straight from the code page's bytes, as the CSV writer does: what a text in between
// would cost is most of an export's time. The same text as Escapar over the record's cells.
char* Escritor::Registro(char* o, const char* registro, qsizetype numero, Temario::Campo campos[4]) {
  // What QString::simplified() takes for blanks, among the code page's characters.
  static const auto kBlanco = [] {
    std::array<bool, 256> t{};
    const QString& codigo = CodigoEntero();
    for (int b = 0; b < 256; ++b) t[b] = codigo[b].isSpace();
    return t;
  }();
  const Temario::TablaBytes& tabla = TablaCampos();
  // The question first, aside: its length decides the title, which goes before it.
  char pregunta[3 * LongCampo + 64];
  const qsizetype largoPregunta =
      Temario::EscribirCampo(registro, campos[0], Temario::Forma::Gift, tabla, pregunta) - pregunta;
  const qsizetype largo0 = campos[0].largo;
  // The question's start on one line: blanks folded, cut at a blank near 50 characters.
  char principio[LongCampo];
  const char* titulo = principio;  // the start as it is written: the question's bytes, mostly
  qsizetype np = 0;
  // Most questions start with words between single blanks: then the start is the bytes as
  // they are. Seen for the first 64 bytes at once, where the only blanks are " ", "\t"-"\r"
  // and 0xA0, as in the code page's table (otherwise the loop below does it all).
  static const bool kBlancosSabidos = [] {
    for (int b = 0; b < 256; ++b)
      if (kBlanco[b] != (b == ' ' || (b >= 0x09 && b <= 0x0D) || b == 0xA0)) return false;
    return true;
  }();
  const qsizetype mirados = std::min<qsizetype>(largo0, kLargo + 1);
  if (kBlancosSabidos && mirados > 0) {
    const Nucleo::Blancos64 m = Nucleo::BlancosDe64(registro);
    const std::uint64_t blancos = m.blancos, raros = m.otros;
    const std::uint64_t dentro = mirados >= 64 ? ~0ULL : (1ULL << mirados) - 1;
    if (((raros | (blancos & (blancos >> 1)) | (blancos & 1)) & dentro) == 0) {
      titulo = registro;
      np = mirados;
    }
  }
  if (np == 0) {
    bool blanco = false;
    // Only the first kLargo + 1 characters decide the title: the rest is not looked at.
    for (qsizetype i = 0; i < largo0 && np <= kLargo; ++i) {
      const auto b = static_cast<unsigned char>(registro[i]);
      if (kBlanco[b]) {
        blanco = np > 0;
        continue;
      }
      if (blanco) principio[np++] = ' ';
      blanco = false;
      principio[np++] = static_cast<char>(b);
    }
    std::memset(principio + np, ' ', static_cast<size_t>(64 - np));  // what a piece reads past it
  }
  bool cortado = false;
  if (np > kLargo) {
    qsizetype blanco = kLargo;
    while (blanco >= 0 && titulo[blanco] != ' ') --blanco;
    np = blanco > kLargo / 2 ? blanco : kLargo;
    cortado = true;
  }
  const auto poner = [&o](const char* t, qsizetype n) {
    std::memcpy(o, t, static_cast<size_t>(n));
    o += n;
  };
  // The question's text, 32 bytes at a time: pregunta has room past its end, and so has o.
  const auto ponerPregunta = [&o, &pregunta](qsizetype n) {
    for (qsizetype k = 0; k < n; k += 32) std::memcpy(o + k, pregunta + k, 32);
    o += n;
  };
  poner("::", 2);
  poner(prefijo_.constData(), prefijo_.size());
  // The number, zeros before it up to cifras digits: the last one's digits counted on by one,
  // as an export numbers them, or written anew.
  constexpr int kMax = sizeof cifrasDe_;
  if (numero == ultimo_ + 1 && ultimo_ > 0) {
    int k = kMax - 1;
    while (k >= kMax - nc_ && cifrasDe_[k] == '9') cifrasDe_[k--] = '0';
    if (k >= kMax - nc_) ++cifrasDe_[k];
    else if (nc_ < kMax) cifrasDe_[kMax - ++nc_] = '1';
  } else {
    nc_ = 0;
    for (unsigned long long v = static_cast<unsigned long long>(numero); v > 0 || nc_ == 0; v /= 10)
      cifrasDe_[kMax - 1 - nc_++] = static_cast<char>('0' + v % 10);
    while (nc_ < cifras_ && nc_ < kMax) cifrasDe_[kMax - 1 - nc_++] = '0';
  }
  ultimo_ = numero;
  poner(cifrasDe_ + kMax - nc_, nc_);
  poner("\\: ", 3);
  // The question's own bytes, with no line break among them: their text is the start of the
  // question's, written already.
  if (titulo == registro) ponerPregunta(Temario::LargoEscrito(registro, np, Temario::Forma::Gift, tabla));
  else o = Temario::EscribirTexto(titulo, np, Temario::Forma::Gift, TablaGift(), o);
  if (cortado) poner("\xE2\x80\xA6", 3);
  poner("::", 2);
  if (Plano(registro, largo0)) poner(kPlano.texto, kPlano.largo);
  ponerPregunta(largoPregunta);
  const Temario::Marco* antes[4] = {};
  for (int c = 1; c < 4; ++c) {
    const char* campo = registro + InicioCampo(0, c);
    antes[c] = &kAntes[c - 1][(campo[0] == '%' ? 2 : 0) + Plano(campo, LongCampo)];
  }
  return Temario::EscribirCampos(registro, 1, campos, Temario::Forma::Gift, tabla, antes, kFin, o);
}

}  // namespace Gift
