// SPDX-License-Identifier: GPL-3.0-or-later
// The reader works on the UTF-8 bytes of each question: GIFT's marks are all ASCII, which no
// byte of a longer UTF-8 character can be, so each step is the one a text of characters would
// take. A question's fields go straight to its record when every character is one a syllabus
// holds; the others, and text in HTML or Markdown, take the way of characters and the full check.
#include "temario/LectorGift.h"

#include <algorithm>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCampo.h"
#include "temario/Nucleo.h"
#include "temario/Mensajes.h"
#include "temario/TextoConFormato.h"
#include "temario/VistaUtf8.h"

namespace {

using Vista = QByteArrayView;

// Where the blank of a missing-word question goes while its text is made plain: U+E000.
constexpr char kHuecoUtf8[] = "\xEE\x80\x80";
constexpr QChar kHueco = QChar(0xE000);
const QString kLinea = QStringLiteral("_____");  // the blank as Moodle shows it

using Utf8::Caracter;
using Utf8::DeUtf8;
using Utf8::Recortar;
using Utf8::SinBlancosDelante;
using Utf8::SinBlancosDetras;
using Utf8::UnidadesUtf16;

// The position of the first c at or after desde that no backslash escapes, or -1.
template <char C>
qsizetype SinEscapar(Vista t, qsizetype desde = 0) {
  const char* d = t.data();
  for (qsizetype i = desde; (i = Nucleo::Proximo(d, i, t.size(), C, '\\', C, C)) < t.size(); i += 2)
    if (d[i] == C) return i;
  return -1;
}
// Of two characters, "::" or "->".
template <char C, char D>
qsizetype SinEscapar(Vista t, qsizetype desde = 0) {
  const char* d = t.data();
  const qsizetype n = t.size() - 1;  // where the last pair starts
  for (qsizetype i = desde; (i = Nucleo::Proximo(d, i, n, C, '\\', C, C)) < n;) {
    if (d[i] == '\\') i += 2;
    else if (d[i + 1] == D) return i;
    else ++i;
  }
  return -1;
}

bool Reservado(char c) {
  switch (c) {
    case '~':
    case '=':
    case '#':
    case '{':
    case '}':
    case ':':
    case '\\': return true;
    default: return false;
  }
}

// Escapes undone, into r; "\n" is a line break, and the lines of the file join with a blank.
// Only the reserved characters are escaped: any other backslash, "\%" too, stays, as Moodle
// keeps it.
void Desescapar(Vista escapado, QByteArray& r) {
  const Vista t = Recortar(escapado);  // the blanks of the file only: an escaped line break stays
  const char* const e = t.data();
  const qsizetype n = t.size();
  r.resize(n);  // never longer than what it undoes
  char* const inicio = r.data();
  char* o = inicio;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = e[i];
    if (c == '\n') {  // a line of the file is a line of the text, as Moodle shows it
      *o++ = '\n';
    } else if (c == '\\' && i + 1 < n) {
      const char d = e[++i];
      if (d == 'n') *o++ = '\n';
      else if (Reservado(d)) *o++ = d;
      else *o++ = c, *o++ = d;
    } else {
      *o++ = c;
    }
  }
  r.truncate(o - inicio);
}

// The text format a marker names at the start of t, which it leaves without it.
enum class Formato { Moodle, Html, Plain, Markdown };
void QuitarMarca(Vista& t, Formato& f) {
  if (!t.startsWith('[')) return;
  static const struct {
    Vista marca;
    Formato formato;
  } kMarcas[] = {{"[html]", Formato::Html},
                 {"[moodle]", Formato::Moodle},
                 {"[plain]", Formato::Plain},
                 {"[markdown]", Formato::Markdown}};
  for (const auto& m : kMarcas) {
    if (t.startsWith(m.marca)) {
      t = t.sliced(m.marca.size());
      f = m.formato;
      return;
    }
  }
}

bool ConFormato(Formato f) { return f == Formato::Html || f == Formato::Markdown; }

// A weight at the start of t ("%50%", "%-33.3%"): its number, and the length of the whole; 0 if none.
// As Moodle has it, a number with a point has one or two digits before it: "%100.0%" is no weight.
qsizetype Peso(Vista t, Vista& numero) {
  if (!t.startsWith('%')) return 0;
  qsizetype i = 1;
  if (i < t.size() && t[i] == '-') ++i;
  const auto cifras = [&] {
    const qsizetype desde = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - desde;
  };
  const qsizetype enteras = cifras();
  if (enteras == 0) return 0;
  if (i < t.size() && t[i] == '.') {
    if (enteras > 2) return 0;
    ++i;
    cifras();
  }
  if (i >= t.size() || t[i] != '%') return 0;
  numero = t.sliced(1, i - 1);
  return i + 1;
}

// A field written straight into its place in a record from the GIFT text it is, in one or
// more pieces, escapes undone, by the one field writer. False when a field rule has something
// to say or the check something to change: then that check decides, on the text of characters.
class CampoDirecto {
 public:
  CampoDirecto(char* o, int columna) : e_(o, columna) {}
  // Text as Desescapar takes it, its blanks at either end dropped already.
  bool Anadir(Vista t);
  bool Terminar() { return e_.Terminar(); }

 private:
  bool Byte(char b) { return e_.Ascii(static_cast<unsigned char>(b)); }
  bool Salto() { return e_.Salto(); }
  Temario::EscritorCampo e_;
};

bool CampoDirecto::Anadir(Vista t) {
  const char* s = t.data();
  const char* const fin = s + t.size();
  while (s < fin) {
    if (!e_.Tramo(s, fin, '\\')) return false;
    if (s >= fin) break;
    const auto c = static_cast<unsigned char>(*s);
    if (c == '\\' && fin - s >= 2) {
      const char d = s[1];
      if (d == 'n') {
        if (!Salto()) return false;
      } else if (Reservado(d)) {
        if (!Byte(d)) return false;
      } else if (d == '\n') {  // kept as it is, as the backslash before it
        if (!Byte('\\') || !Salto()) return false;
      } else {
        // The backslash stays; what follows it is read as any other character.
        if (!Byte('\\')) return false;
        s += 1;
        continue;
      }
      s += 2;
    } else if (c == '\n') {  // where two lines of the file join: a line break
      if (!Salto()) return false;
      ++s;
    } else if (c >= 0x20 && c < 0x7F) {
      if (!Byte(static_cast<char>(c))) return false;
      ++s;
    } else if (c < 0x80) {
      return false;  // a control
    } else {
      int largo = 0;
      const char32_t u = Caracter(s, fin, largo);
      if (!e_.Caracter(u)) return false;
      s += largo;
    }
  }
  return true;
}

QString Plano(const QString& t, Formato f) {
  switch (f) {
    case Formato::Html: return Gift::TextoDeHtml(t);
    case Formato::Markdown: return Gift::TextoDeMarkdown(t);
    case Formato::Moodle:
    case Formato::Plain: break;
  }
  return t;
}

}  // namespace

namespace Gift {

bool Importador::Bloque(qsizetype& inicio) {
  bloque_.resize(0);        // keeps its room
  qsizetype unidades = -1;  // of UTF-16, as the longest block is counted: once the bytes could be so many
  inicio = 0;
  if (hayCategoriaLuego_) categoria_ = categoriaLuego_;
  hayCategoriaLuego_ = false;
  QByteArrayView l;
  while (lineas_.Siguiente(l)) {
    const qsizetype antes = bloque_.size();
    if (antes > 0) bloque_.append('\n');
    AnadirUtf8(l, bloque_);
    const Vista limpia = Recortar(Vista(bloque_).sliced(antes + (antes > 0)));
    // A comment, or a category line, before a question or on its own: no question.
    const bool nada = limpia.isEmpty() || (limpia[0] == '/' && limpia.startsWith("//")) ||
                      (limpia[0] == '$' && limpia.startsWith("$CATEGORY:"));
    if (nada && !limpia.isEmpty() && limpia[0] == '$') {
      // Named after a question's first line, it is the next question's.
      (inicio ? categoriaLuego_ : categoria_) = DeUtf8(limpia.sliced(10)).trimmed();
      hayCategoriaLuego_ = hayCategoriaLuego_ || inicio;
    }
    if (!nada && unidades < 0 && antes >= Moodle::kMaxBloque) unidades = UnidadesUtf16(Vista(bloque_).first(antes));
    if (nada || unidades >= Moodle::kMaxBloque) bloque_.truncate(antes);
    else if (unidades >= 0) unidades += UnidadesUtf16(Vista(bloque_).sliced(antes));
    if (nada) {
      if (limpia.isEmpty() && inicio) return true;
      continue;
    }
    if (!inicio) inicio = lineas_.Numero();
  }
  return inicio != 0;
}

bool Importador::Siguiente(Temario::Pregunta& p) { return Leer(&p, nullptr); }

bool Importador::Siguiente(char* registro) { return Leer(nullptr, registro); }

bool Importador::Leer(Temario::Pregunta* p, char* registro) {
  qsizetype linea = 0;
  while (Bloque(linea)) {
    Vista t = Recortar(bloque_);
    if (t.startsWith("::")) {
      // A title that does not close is none: the question is what follows the "::".
      const qsizetype fin = SinEscapar<':', ':'>(t, 2);
      t = Recortar(t.sliced(fin < 0 ? 2 : fin + 2));
    }
    Formato formato = Formato::Moodle;  // of the question, and of each answer that names none
    QuitarMarca(t, formato);
    const qsizetype abre = SinEscapar<'{'>(t);
    if (abre < 0) {
      NoCabe(linea, QStringLiteral("no tiene respuestas entre llaves: es una descripción, no una pregunta"));
      continue;
    }
    const qsizetype cierra = SinEscapar<'}'>(t, abre + 1);
    if (cierra < 0) {
      NoCabe(linea, QStringLiteral("abre una llave que no se cierra"));
      continue;
    }
    // Text after the answers: they stand for a blank in the middle of the question.
    const Vista despues = t.sliced(cierra + 1);
    const bool hueco = !Recortar(despues).isEmpty();
    const Vista cuerpo = Recortar(t.sliced(abre + 1, cierra - abre - 1));
    if (cuerpo.isEmpty()) {
      NoCabe(linea, QStringLiteral("es de redacción libre (no tiene respuestas)"));
      continue;
    }
    if (cuerpo.startsWith('#')) {
      NoCabe(linea, QStringLiteral("es numérica"));
      continue;
    }
    const qsizetype almohadilla = SinEscapar<'#'>(cuerpo);
    const Vista sinComentario = Recortar(almohadilla < 0 ? cuerpo : cuerpo.first(almohadilla));
    // No upper case is shorter than its letters: a longer text is none of these. Five
    // characters take fifteen bytes at most.
    if (sinComentario.size() <= 15) {
      const QString s = DeUtf8(sinComentario);
      if (s.size() <= 5 && QStringList{"T", "F", "TRUE", "FALSE"}.contains(s.toUpper())) {
        NoCabe(linea, QStringLiteral("es de verdadero o falso"));
        continue;
      }
    }
    // The answers: each starts at a "=" or "~" that no backslash escapes.
    std::vector<Respuesta>& respuestas = respuestas_;
    respuestas.clear();
    Vista antes;
    qsizetype desde = 0;  // where the text of the answer being read starts
    const auto hasta = [&](qsizetype i) {
      (respuestas.empty() ? antes : respuestas.back().texto) = cuerpo.sliced(desde, i - desde);
    };
    const char* const c = cuerpo.data();
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
      if (c[i] == '\\' && i + 1 < cuerpo.size()) {
        ++i;  // the escaped character stays in the text, its backslash too
      } else if (c[i] == '=' || c[i] == '~') {
        hasta(i);
        respuestas.push_back({c[i] == '=', {}});
        desde = i + 1;
      }
    }
    hasta(cuerpo.size());
    QString porque;
    if (!Recortar(antes).isEmpty()) porque = QStringLiteral("tiene texto entre la llave y la primera respuesta");
    // Multiple choice when one answer is wrong ("~"): then a weight ("%50%") is read after a
    // "~" only; after a "=" it is the answer's text, as Moodle reads it and writes it.
    const bool eleccion =
        std::any_of(respuestas.begin(), respuestas.end(), [](const Respuesta& x) { return !x.correcta; });
    int correctas = 0, falsas = 0;
    bool penalizada = false;
    qsizetype comentarios = 0;
    bool flecha = false;  // pairs are "=a -> b": with no wrong answer only
    bool conFormato = ConFormato(formato);
    Vista textos[2][2];        // the right one and the two wrong ones, when so many
    Formato formatos[2][2]{};  // and their formats
    for (Respuesta& x : respuestas) {
      flecha = flecha || SinEscapar<'-', '>'>(x.texto) >= 0;
      const qsizetype h = SinEscapar<'#'>(x.texto);
      if (h >= 0) {  // its feedback, dropped
        comentarios += !Recortar(x.texto.sliced(h + 1)).isEmpty();
        x.texto = x.texto.first(h);
      }
      x.texto = Recortar(x.texto);
      Vista numero;
      if (const qsizetype largo = Peso(x.texto, numero); largo > 0 && (!x.correcta || !eleccion)) {
        const QString cifras = QString::fromLatin1(numero);
        const double peso = cifras.toDouble();
        if (peso == 100) x.correcta = true;
        else if (peso == 0) x.correcta = false;
        else if (peso < 0 && !x.correcta) penalizada = true;  // a wrong answer that takes points off
        else if (porque.isEmpty()) porque = QStringLiteral("da puntos parciales (%%1%)").arg(cifras);
        x.texto = Recortar(x.texto.sliced(largo));
      }
      Formato deLaRespuesta = formato;
      QuitarMarca(x.texto, deLaRespuesta);
      conFormato = conFormato || ConFormato(deLaRespuesta);
      int& cuantas = x.correcta ? correctas : falsas;
      if (cuantas < 2) {
        textos[x.correcta ? 0 : 1][cuantas] = x.texto;
        formatos[x.correcta ? 0 : 1][cuantas] = deLaRespuesta;
      }
      ++cuantas;
    }
    if (porque.isEmpty() && falsas == 0)
      porque = flecha ? QStringLiteral("es de emparejar")
                      : QStringLiteral("es de respuesta corta (no tiene respuestas falsas)");
    if (porque.isEmpty() && (correctas != 1 || falsas != 2))
      porque = Mensajes::NoEsUnaCorrectaYDosFalsas(correctas, falsas);
    if (!porque.isEmpty()) {
      NoCabe(linea, porque);
      continue;
    }
    const Vista fuentes[3] = {textos[0][0], textos[1][0], textos[1][1]};
    const Formato deCadaUno[4] = {formato, formatos[0][0], formatos[1][0], formatos[1][1]};
    bool directo = registro != nullptr && std::none_of(std::begin(deCadaUno), std::end(deCadaUno), ConFormato);
    if (directo) {
      CampoDirecto q(registro, 0);
      // The blank's place: the question's blanks are dropped at its two ends only.
      if (hueco)
        directo = q.Anadir(SinBlancosDelante(t.first(abre))) && q.Anadir("_____") &&
                  q.Anadir(SinBlancosDetras(despues)) && q.Terminar();
      else directo = q.Anadir(Recortar(t.first(abre))) && q.Terminar();
      for (int k = 1; k < 4 && directo; ++k) {
        CampoDirecto r(registro + k * LongCampo, k);
        directo = r.Anadir(Recortar(fuentes[k - 1])) && r.Terminar();
      }
    }
    if (!directo) {
      // The blank's place kept through the unescaping and the format, then drawn as Moodle does.
      if (hueco) {
        junto_.resize(0);
        junto_.append(t.first(abre)).append(kHuecoUtf8).append(despues);
        Desescapar(junto_, campos_[0]);
      } else {
        Desescapar(t.first(abre), campos_[0]);
      }
      for (int k = 1; k < 4; ++k) Desescapar(fuentes[k - 1], campos_[k]);
      Temario::Pregunta r;
      for (int k = 0; k < 4; ++k) {
        r.campos[k] = DeUtf8(campos_[k]);
        if (ConFormato(deCadaUno[k])) r.campos[k] = Plano(r.campos[k], deCadaUno[k]);
      }
      if (hueco) r.campos[0].replace(kHueco, kLinea);
      if (!Cabe(r, linea)) continue;
      if (p) {
        *p = std::move(r);
      } else {
        registro_.resize(0);
        Temario::AnadirRegistro(registro_, r);
        std::memcpy(registro, registro_.constData(), LongRegistro);
      }
    }
    if (conFormato && numConFormato_++ == 0) lineaConFormato_ = linea;
    if (penalizada && numPenalizadas_++ == 0) lineaPenalizada_ = linea;
    numComentarios_ += comentarios;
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
  if (numPenalizadas_ > 0)
    Avisar(QStringLiteral("%1 respuestas falsas que restan puntos (la primera, en la línea %2): se importan "
                          "como falsas, sin lo que restan, que un temario no guarda")
               .arg(numPenalizadas_ == 1 ? QStringLiteral("1 pregunta tiene")
                                         : QStringLiteral("%1 preguntas tienen").arg(numPenalizadas_))
               .arg(lineaPenalizada_));
  if (numComentarios_ > 0)
    Avisar(QStringLiteral("se dejan fuera, porque un temario no los guarda: %1")
               .arg(numComentarios_ == 1 ? QStringLiteral("1 comentario (retroalimentación)")
                                         : QStringLiteral("%1 comentarios (retroalimentación)").arg(numComentarios_)));
  numPenalizadas_ = numComentarios_ = 0;
  AvisarCodificacion();
  return false;
}

}  // namespace Gift
