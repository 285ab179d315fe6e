// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorGift.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "temario/Gift.h"

namespace {

// Where the blank of a missing-word question goes while its text is made plain.
constexpr QChar kHueco = QChar(0xE000);
const QString kLinea = QStringLiteral("_____");  // the blank as Moodle shows it

// The position of the first c at or after desde that no backslash escapes, or -1.
qsizetype SinEscapar(const QString& t, QChar c, qsizetype desde = 0) {
  for (qsizetype i = desde; i < t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (t[i] == c) return i;
  }
  return -1;
}
qsizetype SinEscapar(const QString& t, QStringView s, qsizetype desde = 0) {
  for (qsizetype i = desde; i + s.size() <= t.size(); ++i) {
    if (t[i] == u'\\') ++i;
    else if (t[i] == s[0] && QStringView(t).mid(i, s.size()) == s) return i;
  }
  return -1;
}

bool Reservado(char16_t c) {
  switch (c) {
    case u'~':
    case u'=':
    case u'#':
    case u'{':
    case u'}':
    case u':':
    case u'\\': return true;
    default: return false;
  }
}

// Escapes undone; "\n" is a line break, and the lines of the file join with a blank. Only the
// reserved characters are escaped: any other backslash, "\%" too, stays, as Moodle keeps it.
QString Desescapar(const QString& escapado) {
  const QStringView t = QStringView(escapado).trimmed();  // the blanks of the file only: an escaped line break stays
  const char16_t* const e = t.utf16();
  const qsizetype n = t.size();
  // Never longer than what it undoes.
  QString r(n, Qt::Uninitialized);
  char16_t* const inicio = reinterpret_cast<char16_t*>(r.data());
  char16_t* o = inicio;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = e[i];
    if (c == u'\n') {
      *o++ = u' ';
    } else if (c == u'\\' && i + 1 < n) {
      const char16_t d = e[++i];
      if (d == u'n') *o++ = u'\n';
      else if (Reservado(d)) *o++ = d;
      else *o++ = c, *o++ = d;
    } else {
      *o++ = c;
    }
  }
  r.truncate(o - inicio);
  return r;
}

// The text format a marker names at the start of t, which it leaves without it.
enum class Formato { Moodle, Html, Plain, Markdown };
bool QuitarMarca(QString& t, Formato& f) {
  if (!t.startsWith(u'[')) return false;
  static const struct {
    const char* marca;
    Formato formato;
  } kMarcas[] = {{"[html]", Formato::Html},
                 {"[moodle]", Formato::Moodle},
                 {"[plain]", Formato::Plain},
                 {"[markdown]", Formato::Markdown}};
  for (const auto& m : kMarcas) {
    if (t.startsWith(QLatin1String(m.marca))) {
      t.remove(0, static_cast<qsizetype>(std::strlen(m.marca)));
      f = m.formato;
      return true;
    }
  }
  return false;
}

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
  if (!t.contains(u'&')) return t;
  QString r;
  r.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const qsizetype fin = t[i] == u'&' ? t.indexOf(u';', i + 1) : -1;
    if (fin < 0 || fin - i > 10) {
      r += t[i];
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
      r += t[i];
      continue;
    }
    r += c == 0xA0 ? QString(u' ') : QString::fromUcs4(&c, 1);
    i = fin;
  }
  return r;
}

// Lines trimmed, runs of blank lines as one break, none at either end.
QString Lineas(const QString& t) {
  QStringList salida;
  for (const QString& l : t.split(u'\n')) {
    const QString x = l.simplified();
    if (x.isEmpty() && (salida.isEmpty() || salida.back().isEmpty())) continue;
    salida << x;
  }
  while (!salida.isEmpty() && salida.back().isEmpty()) salida.removeLast();
  return salida.join(u'\n');
}

// Moodle's editor's HTML as the text a student reads: tags removed, a <br> or a paragraph a
// line break, characters named by entities decoded.
QString TextoDeHtml(const QString& html) {
  static const QRegularExpression kBloque(QStringLiteral("^/?(p|div|li|ul|ol|h[1-6]|tr|table|blockquote|pre)$"));
  QString r;
  r.reserve(html.size());
  auto corte = [&r] {
    while (r.endsWith(u' ')) r.chop(1);
    if (!r.isEmpty() && !r.endsWith(u'\n')) r += u'\n';
  };
  for (qsizetype i = 0; i < html.size(); ++i) {
    const QChar c = html[i];
    const bool etiqueta =
        c == u'<' && i + 1 < html.size() && (html[i + 1].isLetter() || html[i + 1] == u'/' || html[i + 1] == u'!');
    if (!etiqueta) {
      r += c == u'\n' || c == u'\t' || c == u'\r' ? QChar(u' ') : c;  // line ends in HTML are blanks
      continue;
    }
    const qsizetype fin = html.indexOf(u'>', i);
    if (fin < 0) {
      r += c;
      continue;
    }
    const QString dentro = html.mid(i + 1, fin - i - 1).trimmed();
    static const QRegularExpression kCorte(QStringLiteral("[\\s/]+"));
    const QString nombre = dentro.section(kCorte, 0, 0, QString::SectionSkipEmpty).toLower();
    if (nombre == QStringLiteral("br")) r += u'\n';
    else if (kBloque.match((dentro.startsWith(u'/') ? QStringLiteral("/") : QString()) + nombre).hasMatch()) corte();
    i = fin;
  }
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

QString Plano(const QString& t, Formato f) {
  switch (f) {
    case Formato::Html: return TextoDeHtml(t);
    case Formato::Markdown: return TextoDeMarkdown(t);
    case Formato::Moodle:
    case Formato::Plain: break;
  }
  return t;
}

}  // namespace

namespace Gift {

bool Importador::Bloque(QString& texto, qsizetype& inicio) {
  texto.resize(0);  // keeps its room
  inicio = 0;
  QByteArray& l = linea_;
  while (lineas_.Siguiente(l)) {
    const QString t = Decodificar(l);
    const QStringView limpia = QStringView(t).trimmed();
    if (limpia.startsWith(u"//")) continue;
    // A category line, before a question or on its own: no question.
    if (limpia.startsWith(u"$CATEGORY:")) continue;
    if (limpia.isEmpty()) {
      if (inicio) return true;
      continue;
    }
    if (!inicio) inicio = lineas_.Numero();
    if (texto.size() < Moodle::kMaxBloque) {
      if (!texto.isEmpty()) texto += u'\n';
      texto += t;
    }
  }
  return inicio != 0;
}

bool Importador::Siguiente(Temario::Pregunta& p) {
  qsizetype linea = 0;
  while (Bloque(bloque_, linea)) {
    QString t = QStringView(bloque_).trimmed().toString();
    if (t.startsWith(QStringLiteral("::"))) {
      const qsizetype fin = SinEscapar(t, u"::", 2);
      if (fin < 0) {
        NoCabe(linea, QStringLiteral("abre un título con «::» que no se cierra"));
        continue;
      }
      t = t.mid(fin + 2).trimmed();
    }
    Formato formato = Formato::Moodle;  // of the question, and of each answer that names none
    QuitarMarca(t, formato);
    const qsizetype abre = SinEscapar(t, u'{');
    if (abre < 0) {
      NoCabe(linea, QStringLiteral("no tiene respuestas entre llaves: es una descripción, no una pregunta"));
      continue;
    }
    const qsizetype cierra = SinEscapar(t, u'}', abre + 1);
    if (cierra < 0) {
      NoCabe(linea, QStringLiteral("abre una llave que no se cierra"));
      continue;
    }
    // Text after the answers: they stand for a blank in the middle of the question.
    const QStringView despues = QStringView(t).mid(cierra + 1);
    const bool hueco = !despues.trimmed().isEmpty();
    const QString cuerpo = t.mid(abre + 1, cierra - abre - 1).trimmed();
    const qsizetype almohadilla = SinEscapar(cuerpo, u'#');
    const QStringView sinComentario =
        (almohadilla < 0 ? QStringView(cuerpo) : QStringView(cuerpo).left(almohadilla)).trimmed();
    if (cuerpo.isEmpty()) {
      NoCabe(linea, QStringLiteral("es de redacción libre (no tiene respuestas)"));
      continue;
    }
    if (cuerpo.startsWith(u'#')) {
      NoCabe(linea, QStringLiteral("es numérica"));
      continue;
    }
    // No upper case is shorter than its letters: a longer text is none of these.
    if (sinComentario.size() <= 5 &&
        QStringList{"T", "F", "TRUE", "FALSE"}.contains(sinComentario.toString().toUpper())) {
      NoCabe(linea, QStringLiteral("es de verdadero o falso"));
      continue;
    }
    // The answers: each starts at a "=" or "~" that no backslash escapes.
    struct Respuesta {
      bool correcta;
      QString texto;
    };
    QList<Respuesta> respuestas;
    QString antes;
    qsizetype desde = 0;  // where the text of the answer being read starts
    const auto hasta = [&](qsizetype i) {
      (respuestas.isEmpty() ? antes : respuestas.back().texto) = cuerpo.mid(desde, i - desde);
    };
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
      const QChar c = cuerpo[i];
      if (c == u'\\' && i + 1 < cuerpo.size()) {
        ++i;  // the escaped character stays in the text, its backslash too
      } else if (c == u'=' || c == u'~') {
        hasta(i);
        respuestas << Respuesta{c == u'=', {}};
        desde = i + 1;
      }
    }
    hasta(cuerpo.size());
    QString porque;
    if (!antes.trimmed().isEmpty()) porque = QStringLiteral("tiene texto entre la llave y la primera respuesta");
    // Multiple choice when one answer is wrong ("~"): then a weight ("%50%") is read after a
    // "~" only; after a "=" it is the answer's text, as Moodle reads it and writes it.
    const bool eleccion =
        std::any_of(respuestas.begin(), respuestas.end(), [](const Respuesta& x) { return !x.correcta; });
    int correctas = 0, falsas = 0;
    bool flecha = false;  // pairs are "=a -> b": with no wrong answer only
    QStringList textos[2];
    textos[0].reserve(respuestas.size());
    textos[1].reserve(respuestas.size());
    bool conFormato = formato == Formato::Html || formato == Formato::Markdown;
    for (Respuesta& x : respuestas) {
      flecha = flecha || SinEscapar(x.texto, u"->") >= 0;
      const qsizetype h = SinEscapar(x.texto, u'#');
      if (h >= 0) x.texto = x.texto.left(h);  // its feedback
      x.texto = x.texto.trimmed();
      static const QRegularExpression kPeso(QStringLiteral("^%(-?[0-9.]+)%"));
      if (x.texto.startsWith(u'%')) {
        const QRegularExpressionMatch m = kPeso.match(x.texto);
        if (m.hasMatch() && (!x.correcta || !eleccion)) {
          const double peso = m.captured(1).toDouble();
          if (peso == 100) x.correcta = true;
          else if (peso == 0) x.correcta = false;
          else if (porque.isEmpty()) porque = QStringLiteral("da puntos parciales (%%1%)").arg(m.captured(1));
          x.texto = x.texto.mid(m.capturedLength()).trimmed();
        }
      }
      Formato deLaRespuesta = formato;
      QuitarMarca(x.texto, deLaRespuesta);
      conFormato = conFormato || deLaRespuesta == Formato::Html || deLaRespuesta == Formato::Markdown;
      (x.correcta ? correctas : falsas) += 1;
      textos[x.correcta ? 0 : 1] << Plano(Desescapar(x.texto), deLaRespuesta);
    }
    if (porque.isEmpty() && falsas == 0)
      porque = flecha ? QStringLiteral("es de emparejar")
                      : QStringLiteral("es de respuesta corta (no tiene respuestas falsas)");
    if (porque.isEmpty() && (correctas != 1 || falsas != 2))
      porque = QStringLiteral("tiene %1 y %2; ZORVAL guarda una correcta y dos falsas")
                   .arg(correctas == 1 ? QStringLiteral("1 respuesta correcta")
                                       : QStringLiteral("%1 respuestas correctas").arg(correctas),
                        falsas == 1 ? QStringLiteral("1 falsa") : QStringLiteral("%1 falsas").arg(falsas));
    if (!porque.isEmpty()) {
      NoCabe(linea, porque);
      continue;
    }
    Temario::Pregunta r;
    // The blank's place kept through the unescaping and the format, then drawn as Moodle does.
    r.campos[0] = Plano(Desescapar(hueco ? t.left(abre) + kHueco + despues.toString() : t.left(abre)), formato);
    if (hueco) r.campos[0].replace(kHueco, kLinea);
    r.campos[1] = textos[0][0];
    r.campos[2] = textos[1][0];
    r.campos[3] = textos[1][1];
    if (!Cabe(r, linea)) continue;
    if (conFormato && numConFormato_++ == 0) lineaConFormato_ = linea;
    p = std::move(r);
    return true;
  }
  if (numConFormato_ > 0)
    Avisar(QStringLiteral("%1 en HTML o Markdown (la primera, en la línea %2) se %3 como texto sin formato: sin "
                          "etiquetas, con cada párrafo o <br> como un salto de línea")
               .arg(numConFormato_ == 1 ? QStringLiteral("1 pregunta")
                                        : QStringLiteral("%1 preguntas").arg(numConFormato_))
               .arg(lineaConFormato_)
               .arg(numConFormato_ == 1 ? QStringLiteral("lee") : QStringLiteral("leen")));
  numConFormato_ = 0;
  AvisarCodificacion();
  return false;
}

}  // namespace Gift
