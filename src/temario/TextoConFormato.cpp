// SPDX-License-Identifier: GPL-3.0-or-later
// GIFT's text in HTML or Markdown as the plain text a student reads.
#include "temario/TextoConFormato.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// HTML's named characters that the code page holds: Latin-1's, in order from U+00A0, and the rest.
const QHash<QString, char16_t>& Entidades() {
  static const QHash<QString, char16_t> e = [] {
    QHash<QString, char16_t> h;
    const char* const latin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
        "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
        "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
        "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
        "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
        "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    for (int k = 0; k < 96; ++k) h.insert(QLatin1String(latin1[k]), static_cast<char16_t>(0xA0 + k));
    const struct {
      const char* nombre;
      char16_t c;
    } otras[] = {{"quot", u'"'},     {"amp", u'&'},      {"lt", u'<'},       {"gt", u'>'},       {"apos", u'\''},
                 {"euro", 0x20AC},   {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},
                 {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"hellip", 0x2026}, {"ndash", 0x2013},  {"mdash", 0x2014},
                 {"bull", 0x2022},   {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030}, {"lsaquo", 0x2039},
                 {"rsaquo", 0x203A}, {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
                 {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"trade", 0x2122}};
    for (const auto& o : otras) h.insert(QLatin1String(o.nombre), o.c);
    return h;
  }();
  return e;
}

// "&amp;", "&#233;", "&#xE9;" as the characters they name; a non-breaking space as a blank.
QString Entidades(const QString& t) {
  qsizetype i = t.indexOf(u'&');
  if (i < 0) return t;
  QString r;
  r.reserve(t.size());
  r.append(QStringView(t).first(i));
  while (i < t.size()) {
    // The text up to the next "&" as it is.
    if (t[i] != u'&') {
      qsizetype j = t.indexOf(u'&', i);
      if (j < 0) j = t.size();
      r.append(QStringView(t).sliced(i, j - i));
      i = j;
      continue;
    }
    const qsizetype fin = t.indexOf(u';', i + 1);
    if (fin < 0 || fin - i > 10) {
      r += t[i++];
      continue;
    }
    const QString nombre = t.mid(i + 1, fin - i - 1);
    char32_t c = 0;
    bool bien = false;
    if (nombre.startsWith(u'#')) {
      const bool hex = nombre.size() > 1 && (nombre[1] == u'x' || nombre[1] == u'X');
      c = nombre.mid(hex ? 2 : 1).toUInt(&bien, hex ? 16 : 10);
      bien = bien && c > 0 && c <= 0x10FFFF;
    } else if (const auto it = Entidades().constFind(nombre); it != Entidades().cend()) {
      c = *it;
      bien = true;
    }
    if (!bien) {
      r += t[i++];
      continue;
    }
    if (c == 0xA0) r += u' ';
    else r += QString::fromUcs4(&c, 1);
    i = fin + 1;
  }
  return r;
}

// Lines trimmed and their runs of blanks made one (as QString::simplified does), runs of blank
// lines as one break, none at either end.
QString Lineas(const QString& t) {
  const auto* const d = reinterpret_cast<const char16_t*>(t.constData());
  const qsizetype n = t.size();
  QString r(n + 2, Qt::Uninitialized);  // never longer (two for the breaks written before a line is known)
  char16_t* const o = reinterpret_cast<char16_t*>(r.data());
  qsizetype k = 0;
  bool hay = false, vaciaPendiente = false;  // a line written; an empty one to write before the next
  for (qsizetype i = 0; i <= n;) {
    qsizetype fin = i;
    while (fin < n && d[fin] != u'\n') ++fin;
    const qsizetype inicio = k;
    if (hay) o[k++] = u'\n';
    if (vaciaPendiente) o[k++] = u'\n';
    const qsizetype texto = k;
    bool hueco = false;
    for (qsizetype j = i; j < fin; ++j) {
      if (QChar::isSpace(d[j])) {
        hueco = true;
      } else {
        if (hueco && k > texto) o[k++] = u' ';
        hueco = false;
        o[k++] = d[j];
      }
    }
    if (k == texto) {  // an empty line: one is kept between two that are not
      k = inicio;
      vaciaPendiente = hay;
    } else {
      hay = true;
      vaciaPendiente = false;
    }
    i = fin + 1;
  }
  r.truncate(k);
  return r;
}

// The name a tag's text starts with, as a split at ASCII blanks and "/" gives it, in lower case.
bool EsCorteDeNombre(char16_t c) { return c == u' ' || c == u'/' || (c >= u'\t' && c <= u'\r'); }

// The tags that make a line break: <br>, and those that start or end a block.
enum class Etiqueta { Otra, Salto, Bloque };
Etiqueta ClaseDeEtiqueta(QStringView dentro) {
  qsizetype a = 0;
  while (a < dentro.size() && EsCorteDeNombre(dentro[a].unicode())) ++a;
  qsizetype b = a;
  bool ascii = true;
  for (; b < dentro.size() && !EsCorteDeNombre(dentro[b].unicode()); ++b)
    if (dentro[b].unicode() >= 0x80) ascii = false;
  const QStringView nombre = dentro.sliced(a, b - a);
  if (ascii && nombre.size() > 10) return Etiqueta::Otra;  // longer than any of them
  char16_t minusculas[10];
  QStringView bajo;
  QString otro;
  if (ascii) {
    for (qsizetype k = 0; k < nombre.size(); ++k) {
      const char16_t c = nombre[k].unicode();
      minusculas[k] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    bajo = QStringView(minusculas, nombre.size());
  } else {
    otro = nombre.toString().toLower();  // a few letters beyond ASCII become ASCII in lower case
    bajo = otro;
  }
  if (bajo == u"br") return Etiqueta::Salto;
  static const char16_t* const kBloques[] = {u"p",  u"div", u"li", u"ul", u"ol",    u"h1",         u"h2", u"h3",
                                             u"h4", u"h5",  u"h6", u"tr", u"table", u"blockquote", u"pre"};
  for (const char16_t* x : kBloques)
    if (bajo == QStringView(x)) return Etiqueta::Bloque;
  return Etiqueta::Otra;
}

}  // namespace

namespace Gift {

// Moodle's editor's HTML as the text a student reads: tags removed, a <br> or a paragraph a
// line break, characters named by entities decoded.
QString TextoDeHtml(const QString& html) {
  const auto* const h = reinterpret_cast<const char16_t*>(html.constData());
  const qsizetype n = html.size();
  QString r(n, Qt::Uninitialized);  // never longer: each tag gives one character at most
  char16_t* const o = reinterpret_cast<char16_t*>(r.data());
  qsizetype k = 0;
  bool sinCierre = false;  // no ">" left: no more tags
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = h[i];
    const bool etiqueta =
        c == u'<' && !sinCierre && i + 1 < n && (QChar(h[i + 1]).isLetter() || h[i + 1] == u'/' || h[i + 1] == u'!');
    if (!etiqueta) {
      o[k++] = c == u'\n' || c == u'\t' || c == u'\r' ? u' ' : c;  // line ends in HTML are blanks
      continue;
    }
    const qsizetype fin = html.indexOf(u'>', i);
    if (fin < 0) {
      sinCierre = true;
      o[k++] = c;
      continue;
    }
    switch (ClaseDeEtiqueta(QStringView(h + i + 1, fin - i - 1).trimmed())) {
      case Etiqueta::Salto: o[k++] = u'\n'; break;
      case Etiqueta::Bloque:
        while (k > 0 && o[k - 1] == u' ') --k;
        if (k > 0 && o[k - 1] != u'\n') o[k++] = u'\n';
        break;
      case Etiqueta::Otra: break;
    }
    i = fin;
  }
  r.truncate(k);
  return Lineas(Entidades(r));
}

// Markdown as the text a student reads: the marks of emphasis, code, headings and links
// dropped; a blank line (a new paragraph) or two blanks at a line's end a line break.
QString TextoDeMarkdown(const QString& md) {
  static const QList<QPair<QRegularExpression, QString>> kMarcas = {
      {QRegularExpression(QStringLiteral("!?\\[([^\\]]*)\\]\\([^)]*\\)")), QStringLiteral("\\1")},
      {QRegularExpression(QStringLiteral("(\\*\\*|__)(\\S(?:.*?\\S)?)\\1")), QStringLiteral("\\2")},
      {QRegularExpression(QStringLiteral("\\*(\\S(?:[^*]*?\\S)?)\\*")), QStringLiteral("\\1")},
      {QRegularExpression(QStringLiteral("(?<![\\w\\\\])_(\\S(?:[^_]*?\\S)?)_(?!\\w)")), QStringLiteral("\\1")},
      {QRegularExpression(QStringLiteral("`([^`]*)`")), QStringLiteral("\\1")},
      {QRegularExpression(QStringLiteral("\\\\([\\\\`*_{}\\[\\]()#+\\-.!])")), QStringLiteral("\\1")},
  };
  static const QRegularExpression kTitulo(QStringLiteral("^\\s{0,3}#{1,6}\\s+"));
  QStringList parrafos, actual;
  for (QString l : md.split(u'\n')) {
    if (l.trimmed().isEmpty()) {
      if (!actual.isEmpty()) parrafos << actual.join(QString());
      actual.clear();
      continue;
    }
    const bool corte = l.endsWith(QStringLiteral("  "));
    l.remove(kTitulo);
    actual << l.trimmed() + (corte ? QStringLiteral("\n") : QStringLiteral(" "));
  }
  if (!actual.isEmpty()) parrafos << actual.join(QString());
  QString r = parrafos.join(u'\n');
  for (const auto& [re, por] : kMarcas) r.replace(re, por);
  return Lineas(r);
}

}  // namespace Gift
