/*
 * Converts syllabus files, which are runs of fixed-size Windows-1252 records of four fields, to
 * and from CSV, and checks the contents of both. On import, Importador::Siguiente takes a row,
 * Decodificar turns its bytes into text, the header tests decide whether it is data,
 * ComprobarCampos checks it, and a row without faults comes out as a Pregunta for AnadirRegistro
 * to encode. On export, RegistroACsv goes from record bytes straight to UTF-8. Revisor numbers
 * records in the order they are handed to Registro or RegistrosCero, and Terminar comes last to
 * add what concerns the file as a whole. Both readers and Revisor store messages up to
 * kMaxGuardados and go on counting past it.
 */
#include "temario/Temario.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>

#include "formato/Carpeta.h"
#include "formato/NombreTemario.h"
#include "formato/Windows1252.h"

namespace {

bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// At least four hex digits, zero-filled: 0xE9 gives U+00E9, while a code point above U+FFFF takes
// the five or six it needs.
QString Unicode(char32_t c) { return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper(); }

QString NombreControl(char32_t c) {
  switch (c) {
    case 0: return QStringLiteral("NUL");
    case 9: return QStringLiteral("tabulador");
    case 10: return QStringLiteral("salto de línea suelto");
    case 13: return QStringLiteral("retorno de carro suelto");
    default: return QStringLiteral("carácter de control");
  }
}

// Nothing but blanks and line breaks.
bool Vacio(const QString& t) {
  // True for an empty text too, since all_of holds over nothing. A tab is not a blank here, so a
  // text of tabs is not empty.
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

QString SinBlancosAlFinal(const QString& campo) {
  qsizetype n = campo.size();
  while (n > 0 && campo[n - 1] == u' ') --n;
  return campo.left(n);
}

bool SoloAscii(QByteArrayView b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A cell as a header's word: small letters, no accents, single blanks, no final colon.
QString Normalizada(const QString& celda) {
  // Decomposing first splits an accented letter into its base and a combining mark, which the next
  // line removes: "Cuestión :" ends as "cuestion " and "Año" as "ano".
  QString t = celda.normalized(QString::NormalizationForm_D).toLower().simplified();
  t.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  while (!t.isEmpty() && (t.back() == u':' || t.back() == u'.')) t.chop(1);
  return t;
}

// Whole words are matched, not parts of them: "respuesta correcta 1" splits into three pieces and
// matches "correcta", while "malaga" does not match "mala". The text must have been through
// Normalizada, because the words are listed in small letters without accents.
bool TienePalabra(const QString& t, std::initializer_list<const char*> palabras) {
  static const QRegularExpression kNoLetra(QStringLiteral("[^a-z0-9ñ]+"));
  const QStringList trozos = t.split(kNoLetra, Qt::SkipEmptyParts);
  for (const char* p : palabras)
    if (trozos.contains(QLatin1String(p))) return true;
  return false;
}

// What a column of a header says, in the words teachers use for it.
bool TituloDePregunta(const QString& t) {
  return t.size() <= 40 && !t.contains(u'?') &&
         TienePalabra(t, {"pregunta", "preguntas", "enunciado", "enunciados", "cuestion", "cuestiones", "question",
                          "questions"});
}
bool TituloDeRespuesta(const QString& t) {
  return t.size() <= 40 && !t.contains(u'?') &&
         TienePalabra(t, {"respuesta", "respuestas", "correcta", "correcto", "incorrecta", "incorrecto", "falsa",
                          "falso", "erronea", "erroneo", "mala", "buena", "opcion", "distractor", "solucion",
                          "answer", "correct", "incorrect", "wrong", "false", "right", "option"});
}

// Four cells that name the columns: a word for the question first, words for answers after.
bool EsCabecera(const QStringList& celdas) {
  // The size test comes first because celdas[0] is read right after it; Siguiente passes an empty
  // list for rows whose first cell is too long to be a title.
  if (celdas.size() != 4 || !TituloDePregunta(celdas[0])) return false;
  return std::all_of(celdas.begin() + 1, celdas.end(), TituloDeRespuesta);
}
// Not a header as told above, but two cells or more read like column names.
bool PareceCabecera(const QStringList& celdas) {
  // One question mark in any cell settles that the row is a real question, whatever words the
  // other cells hold.
  if (std::any_of(celdas.begin(), celdas.end(), [](const QString& t) { return t.contains(u'?'); })) return false;
  return std::count_if(celdas.begin(), celdas.end(),
                       [](const QString& t) { return TituloDePregunta(t) || TituloDeRespuesta(t); }) >= 2;
}

QString Citadas(const QStringList& celdas) {
  QStringList c;
  for (const QString& t : celdas) c << QStringLiteral("«%1»").arg(t.left(40));
  return c.join(QStringLiteral(", "));
}

// For a text editor: where the row starts, when line breaks in fields above moved it.
QString EnLinea(const Csv::Fila& f) {
  return f.linea == f.numero ? QString() : QStringLiteral(" (línea %1 del archivo)").arg(f.linea);
}

// Compares bytes, so a field holding a single blank makes the row count as data, and it then goes
// through the checks.
bool FilaVacia(const Csv::Fila& f) {
  return std::all_of(f.campos.begin(), f.campos.end(), [](const QByteArray& c) { return c.isEmpty(); });
}

// Bytes a syllabus written by the program does not hold: controls other than CR LF, and the
// five that Windows-1252 leaves undefined.
bool ByteDeControl(unsigned char b) {
  // CR and LF count as controls here as well; ComprobarCampo steps over a CR LF pair before
  // asking, so what is reported is a CR or an LF on its own.
  return b < 0x20 || b == 0x7F || Windows1252::Indefinido(b);
}

// Bytes from 0x80 up all become 0x80, which has no name of its own in NombreControl and so gets
// the general one.
QString NombreByte(unsigned char b) { return NombreControl(b >= 0x80 ? 0x80 : b); }

// A field's length without the blanks that pad it, eight bytes at a time: most of a field is
// padding.
qsizetype LargoSinBlancos(const char* p, qsizetype n) {
#ifdef __SSE2__
  // Drops 32 blanks at a time from the end and stops at the first block with anything else. With
  // 100 bytes and 10 of text, n goes 100, 68, 36; the block of bytes 4 to 35 holds text, so the
  // eight-byte loop takes over to 12 and the last loop reaches 10.
  const __m128i blancos = _mm_set1_epi8(' ');
  while (n >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 32));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, blancos), _mm_cmpeq_epi8(b, blancos))) != 0xFFFF) break;
    n -= 32;
  }
#endif
  constexpr std::uint64_t kBlancos = 0x2020202020202020ull;
  while (n >= 32) {
    // XOR leaves zero just where a word is eight blanks, so the OR of the four is zero when the
    // whole block is padding. memcpy reads the words because the address need not be aligned for
    // them.
    std::uint64_t w[4];
    std::memcpy(w, p + n - 32, 32);
    if (((w[0] ^ kBlancos) | (w[1] ^ kBlancos) | (w[2] ^ kBlancos) | (w[3] ^ kBlancos)) != 0) break;
    n -= 32;
  }
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    if (w != kBlancos) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// The faults of one field of a syllabus file, read from its bytes.
template <typename F>
void ComprobarCampo(QByteArrayView campo, qsizetype pregunta, int columna, F&& anadir, qsizetype largo = -1) {
  // A negative length means the caller has not measured the field. A given one must be what
  // LargoSinBlancos returns, or the padding would be counted as text.
  if (largo < 0) largo = LargoSinBlancos(campo.data(), campo.size());
  int controles = 0;
  qsizetype primero = -1;
  bool vacio = true;
  // Most bytes are plain text: one look in a table each.
  static const auto kAtender = [] {
    std::array<bool, 256> t{};
    // The blank is in the table though it is no fault: it has to reach the slower path so that it
    // does not clear vacio.
    for (int b = 0; b < 256; ++b) t[b] = ByteDeControl(static_cast<unsigned char>(b)) || b == ' ';
    return t;
  }();
  for (qsizetype i = 0; i < largo; ++i) {
    const auto b = static_cast<unsigned char>(campo[i]);
    if (!kAtender[b]) {
      vacio = false;
      continue;
    }
    // A CR LF pair is a line break, neither a fault nor content, so a field of nothing but breaks
    // still counts as empty. The bound is the trimmed length, which keeps the look ahead inside
    // the field.
    if (b == '\r' && i + 1 < largo && campo[i + 1] == '\n') {
      ++i;
      continue;
    }
    // A control byte counts as content: a field of NUL bytes is told for its controls, not as an
    // empty one.
    if (b != ' ') vacio = false;
    if (ByteDeControl(b) && controles++ == 0) primero = i;
  }
  if (controles > 0) {
    // One problem stands for all the control bytes of the field, described by the first of them;
    // its position is told counting from 1.
    const auto b = static_cast<unsigned char>(campo[primero]);
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(controles)
            .arg(controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(b, 2, 16, QLatin1Char('0'))
            .arg(NombreByte(b))
            .arg(primero + 1)});
  }
  if (largo > LongMaxTexto)
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(largo).arg(LongMaxTexto)});
  // The question and the correct answer are required; the false answers in columns 3 and 4 may be
  // empty.
  if (columna <= 2 && vacio)
    anadir(Temario::Problema{pregunta, columna,
                             columna == 1 ? QStringLiteral("la pregunta está vacía")
                                          : QStringLiteral("la respuesta correcta está vacía")});
}

constexpr int kMaxNombrados = 30;  // characters named in one line; beyond, only counted

}  // namespace

namespace Temario {

const QStringList& Columnas() {
  static const QStringList c = {QStringLiteral("pregunta"), QStringLiteral("correcta"), QStringLiteral("falsa uno"),
                                QStringLiteral("falsa dos")};
  return c;
}

// Changes the texts in place: what the caller keeps afterwards is the composed form with its line
// breaks converted. Faults carry the column from 1, so index 0 is told as 1; n must not pass 4,
// the size of campos.
void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n) {
  for (int k = 0; k < n; ++k) {
    QString& texto = p.campos[k];
    // Composed forms, so that an "e" followed by a combining accent is the "é" a syllabus holds.
    // Below U+0300 nothing composes, so most text needs no pass.
    if (std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() >= 0x300; }))
      texto = texto.normalized(QString::NormalizationForm_C);
    // Has to come before the scan and the length test, which expect breaks as CR LF: a single LF
    // left as it was would be named as a control, and a break would count as one character, not
    // two.
    if (texto.contains(u'\r') || texto.contains(u'\n')) texto = TextoCajaACampo(texto);
    QList<char32_t> controles, fuera;
    qsizetype masControles = 0, masFuera = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
      char32_t c = texto[i].unicode();
      // A surrogate pair is joined into one code point and i moves past its second half, so that
      // an emoji is named once as U+1F600 and not as two halves.
      if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(texto[i].unicode(), texto[i + 1].unicode());
        ++i;
      }
      if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
        ++i;
        continue;
      }
      QList<char32_t>* lista = nullptr;
      qsizetype* mas = nullptr;
      // Controls are tested first, so U+0080 to U+009F are told as controls and not as characters
      // outside the code page. In the second test, "?" is the encoder's answer for a character it
      // cannot hold, so a real "?" must be let through before asking; code points above U+FFFF are
      // settled before the cast to 16 bits would cut them.
      if (Control(c)) {
        lista = &controles, mas = &masControles;
      } else if (c != u'?' && (c > 0xFFFF || Windows1252::CodificarCaracter(QChar(static_cast<char16_t>(c))) == '?')) {
        lista = &fuera, mas = &masFuera;
      }
      // Each character is named once however often it appears; the list holds up to kMaxNombrados
      // and the rest go into the "y N más".
      if (lista == nullptr || lista->contains(c)) continue;
      if (lista->size() < kMaxNombrados) *lista << c;
      else ++*mas;
    }
    auto mas = [](qsizetype n) { return n ? QStringLiteral(" y %1 más").arg(n) : QString(); };
    if (!controles.isEmpty()) {
      QStringList nombres;
      for (char32_t c : controles) nombres << QStringLiteral("un %1 (%2)").arg(NombreControl(c), Unicode(c));
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1%2, que ZORVAL no guarda")
                                     .arg(nombres.join(QStringLiteral(", ")), mas(masControles)));
    }
    if (!fuera.isEmpty()) {
      QStringList nombres;
      for (char32_t c : fuera) nombres << QStringLiteral("«%1» (%2)").arg(QString::fromUcs4(&c, 1), Unicode(c));
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1%2, que un temario no puede guardar (Windows-1252)")
                                     .arg(nombres.join(QStringLiteral(", ")), mas(masFuera)));
    }
    if (texto.size() > LongMaxTexto)
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1 caracteres (cada salto de línea cuenta dos); caben %2")
                                     .arg(texto.size())
                                     .arg(LongMaxTexto));
    if (k <= 1 && Vacio(texto))
      fallos << qMakePair(k + 1, k == 0 ? QStringLiteral("la pregunta está vacía")
                                        : QStringLiteral("la respuesta correcta está vacía"));
  }
}

Importador::Importador(Csv::Fuente fuente, const OpcionesCsv& opciones)
    : lector_(std::move(fuente), opciones.separador), opciones_(opciones) {
  // In the automatic mode the reading starts as UTF-8 and Decodificar changes leida_ at the first
  // field that is not.
  if (opciones.codificacion == Codificacion::Windows1252) leida_ = Codificacion::Windows1252;
}

void LectorPreguntas::Avisar(const QString& a) {
  // The counter grows even when the text is dropped, so NumAvisos gives the total while the list
  // stays short.
  if (numAvisos_++ < kMaxGuardados) avisos_ << a;
}

void LectorPreguntas::Fallo(const Csv::Fallo& f) {
  if (numFallos_++ < kMaxGuardados) fallos_ << f;
}

// Each field is judged by its own bytes, and the members remember across rows which encodings have
// been seen. When bien comes back false the row must not be imported, whatever text is returned.
QString Importador::Decodificar(const QByteArray& bytes, const Csv::Fila& f, int columna, bool& bien) {
  bien = true;
  if (opciones_.codificacion == Codificacion::Windows1252) return Windows1252::Decodificar(bytes);
  // Plain ASCII reads the same in both encodings, so it proves nothing and leaves the two row
  // marks as they are.
  if (SoloAscii(bytes)) return QString::fromLatin1(bytes);
  const qsizetype malo = Csv::PrimerByteNoUtf8(bytes);
  if (malo < 0) {
    // Reached by a field with bytes beyond ASCII that are valid UTF-8, so this row can be quoted
    // later as proof of the encoding.
    if (filaUtf8_ == 0) filaUtf8_ = f.numero;
    if (leida_ == Codificacion::Windows1252 && opciones_.codificacion == Codificacion::Automatica && !mezclaDicha_) {
      // Read as Windows-1252 since an earlier row, and this one is UTF-8.
      mezclaDicha_ = true;
      bien = false;
      Fallo({f.numero, columna,
             QStringLiteral("es texto UTF-8, pero la fila %1 no lo es: el archivo mezcla dos codificaciones. "
                            "Guárdelo entero como CSV en UTF-8, o diga cuál es con --codificacion=utf-8 o "
                            "--codificacion=windows-1252")
                     .arg(filaNoUtf8_) +
                 EnLinea(f)});
    }
    return QString::fromUtf8(bytes);
  }
  if (filaNoUtf8_ == 0) filaNoUtf8_ = f.numero;
  const QString donde = QStringLiteral("byte 0x%1 en la posición %2 del campo")
                            .arg(static_cast<uchar>(bytes[malo]), 2, 16, QLatin1Char('0'))
                            .arg(malo + 1);
  // With UTF-8 asked for there is no falling back. The message is given once, but each such field
  // still clears bien, so its row is left out too.
  if (opciones_.codificacion == Codificacion::Utf8) {
    bien = false;
    if (!mezclaDicha_)
      Fallo({f.numero, columna,
             QStringLiteral("no es texto UTF-8 (%1); guarde el archivo como CSV en UTF-8, o importe con "
                            "--codificacion=windows-1252")
                     .arg(donde) +
                 EnLinea(f)});
    mezclaDicha_ = true;
    return {};
  }
  // The first field that is not UTF-8 switches the automatic mode to Windows-1252. Rows of plain
  // ASCII before it do no harm; but if row 2 held "é" as C3 A9 and row 5 holds it as E9, the file
  // is mixed and the fault on row 5 names row 2.
  if (leida_ == Codificacion::Utf8) {
    leida_ = Codificacion::Windows1252;
    if (filaUtf8_ != 0 && !mezclaDicha_) {
      mezclaDicha_ = true;
      bien = false;
      Fallo({f.numero, columna,
             QStringLiteral("no es texto UTF-8 (%1), y la fila %2 sí lo es: el archivo mezcla dos codificaciones. "
                            "Guárdelo entero como CSV en UTF-8, o diga cuál es con --codificacion=utf-8 o "
                            "--codificacion=windows-1252")
                     .arg(donde)
                     .arg(filaUtf8_) +
                 EnLinea(f)});
    }
  }
  return Windows1252::Decodificar(bytes);
}

// Goes on over rows until one has no faults. Faults from all the checks gather in deLaFila and are
// told together per row; p is written just before returning true, so a caller sees no half-filled
// question.
bool Importador::Siguiente(Pregunta& p) {
  Csv::Fila f;
  QList<Csv::Fallo> deLaFila;
  while (lector_.Siguiente(f, deLaFila)) {
    // An empty row is skipped before primera_ is touched, so blank rows at the top do not take the
    // header's place. Faults the CSV reader found in it are still told.
    if (FilaVacia(f)) {
      for (const Csv::Fallo& x : deLaFila) Fallo(x);
      deLaFila.clear();
      continue;
    }
    // Up to four fields are decoded and checked; the true number stays in f.numCampos for the
    // count test below.
    const auto n = static_cast<int>(std::min<qsizetype>(f.numCampos, 4));
    bool decodificada = true;
    Pregunta r;
    for (int k = 0; k < n; ++k) {
      bool bien = true;
      r.campos[k] = Decodificar(f.campos[k], f, k + 1, bien);
      // The loop does not stop at a bad field, so that Decodificar sees the remaining ones and its
      // record of encodings stays complete.
      decodificada = decodificada && bien;
    }
    // Only a short first cell can name a column: most rows need no look.
    const bool corta = n > 0 && r.campos[0].size() <= 40 && !r.campos[0].contains(u'?');
    // Left empty for a row that cannot be a header, which makes both header tests answer no.
    QStringList celdas;
    if (corta)
      for (int k = 0; k < n; ++k) celdas << Normalizada(r.campos[k]);
    const bool primera = primera_;
    primera_ = false;
    if (primera && opciones_.cabecera != Temario::Cabecera::No) {
      QStringList vistas;
      for (int k = 0; k < n; ++k) vistas << r.campos[k].simplified();
      // A header asked for by the option is dropped whatever it says. In the automatic mode all
      // four cells must read like titles, and the notice then tells how to import the row after
      // all.
      if (opciones_.cabecera == Temario::Cabecera::Si || EsCabecera(celdas)) {
        cabecera_ = true;
        Avisar(QStringLiteral("la fila %1 (%2) se toma por cabecera y no se importa%3")
                       .arg(f.numero)
                       .arg(Citadas(vistas))
                       .arg(opciones_.cabecera == Temario::Cabecera::Si
                                ? QString()
                                : QStringLiteral("; si es una pregunta, importe con --sin-cabecera")));
        for (const Csv::Fallo& x : deLaFila) Fallo(x);
        deLaFila.clear();
        continue;
      }
      // Doubtful rows become a fault and not a guess. "Pregunta; Respuesta; A; B" fails EsCabecera
      // because of its last two cells, but two cells read like titles, so the row is held back and
      // the user is told which option to choose.
      if (PareceCabecera(celdas)) {
        deLaFila << Csv::Fallo{f.numero, 0,
                               QStringLiteral("parece una cabecera (%1): si lo es, importe con --cabecera; si es "
                                              "una pregunta, con --sin-cabecera")
                                   .arg(Citadas(vistas))};
      }
    } else if (!primera && EsCabecera(celdas)) {
      Avisar(QStringLiteral("la fila %1 parece una cabecera, pero solo la primera puede serlo: se importa "
                                "como pregunta")
                     .arg(f.numero));
    }
    QList<QPair<int, QString>> fallos;
    // Text that was not decoded properly is not checked, as its faults would only repeat the
    // encoding one; the number of fields is still checked below.
    if (decodificada) ComprobarCampos(r, fallos, n);
    for (const auto& [columna, texto] : fallos) deLaFila << Csv::Fallo{f.numero, columna, texto + EnLinea(f)};
    for (int k = 0; k < n; ++k)
      if (f.largos[k] > Csv::kMaxCampo)
        deLaFila << Csv::Fallo{f.numero, k + 1,
                               QStringLiteral("tiene más de %1 bytes; caben %2 caracteres")
                                       .arg(Csv::kMaxCampo)
                                       .arg(LongMaxTexto) +
                                   EnLinea(f)};
    // With fewer than four fields n is their number, and so also the index of the first missing
    // one: three fields give Columnas()[3], "falsa dos", told at column 4.
    if (f.numCampos < 4)
      deLaFila << Csv::Fallo{f.numero, n + 1,
                             QStringLiteral("falta el campo «%1»: la fila tiene %2 y hacen falta 4 (pregunta, "
                                            "correcta, falsa uno, falsa dos)")
                                     .arg(Columnas()[n])
                                     .arg(n == 1 ? QStringLiteral("1 campo") : QStringLiteral("%1 campos").arg(n)) +
                                 EnLinea(f)};
    else if (f.numCampos > 4)
      deLaFila << Csv::Fallo{f.numero, 5,
                             QStringLiteral("sobran campos: la fila tiene %1 y hacen falta 4 (pregunta, correcta, "
                                            "falsa uno, falsa dos)")
                                     .arg(f.numCampos) +
                                 EnLinea(f)};
    // The faults come from the CSV reader, the header test, the text checks and the counts.
    // Sorting puts them in column order, with column 0, the whole row, first; being stable, it
    // keeps the order of discovery within a column.
    std::stable_sort(deLaFila.begin(), deLaFila.end(),
                     [](const Csv::Fallo& a, const Csv::Fallo& b) { return a.columna < b.columna; });
    // decodificada is asked apart because a repeated encoding fault is not told again: deLaFila
    // can be empty for a row that still must not be imported.
    const bool conFallos = !deLaFila.isEmpty() || !decodificada;
    for (const Csv::Fallo& x : deLaFila) Fallo(x);
    deLaFila.clear();
    if (conFallos) continue;
    p = r;
    return true;
  }
  // Whatever the reader left in the list when it found no further row belongs to no question, and
  // would be lost if not told here.
  for (const Csv::Fallo& x : deLaFila) Fallo(x);
  // Told at the end, once it is known that no mix turned up. The search in avisos_ keeps a further
  // call after the end from adding it twice.
  if (leida_ == Codificacion::Windows1252 && opciones_.codificacion == Codificacion::Automatica && !mezclaDicha_ &&
      !avisos_.contains(QStringLiteral("no es UTF-8: se ha leído como Windows-1252 (lo que escriben por omisión "
                                       "LibreOffice Calc y Excel)")))
    avisos_.prepend(QStringLiteral("no es UTF-8: se ha leído como Windows-1252 (lo que escriben por omisión "
                                   "LibreOffice Calc y Excel)"));
  return false;
}

Importacion DesdeCsv(QByteArrayView csv, const OpcionesCsv& opciones) {
  Importacion imp;
  Importador i(Csv::DesdeMemoria(csv), opciones);
  imp.separador = i.Separador();
  Pregunta p;
  while (i.Siguiente(p)) imp.preguntas << p;
  // Taken after the loop has run to the end, since faults and notices, the one on encoding among
  // them, are complete only then.
  imp.fallos = i.Fallos();
  imp.avisos = i.Avisos();
  imp.cabecera = i.Cabecera();
  return imp;
}

Importacion DesdeCsv(QByteArrayView csv, char separador) {
  OpcionesCsv o;
  o.separador = separador;
  return DesdeCsv(csv, o);
}

RegPregunta Pregunta::Registro() const {
  RegPregunta r;
  // The order of this array ties each index of campos to its member in the record; it must follow
  // the order of Columnas.
  QString* destino[] = {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2};
  for (int k = 0; k < 4; ++k) *destino[k] = RegPregunta::Ajustar(campos[k]);
  return r;
}

void AnadirRegistro(QByteArray& b, const Pregunta& p) {
  // RegPregunta::ABytes without padding texts only to encode the blanks.
  for (const QString& c : p.campos) {
    // Cutting to LongCampo characters first keeps the number of blanks appended below from being
    // negative, as the code page takes one byte for each character.
    const QByteArray texto = Windows1252::Codificar(c.left(LongCampo));
    b += texto;
    b.append(LongCampo - texto.size(), ' ');
  }
}

QByteArray ABytes(const QList<Pregunta>& preguntas) {
  QByteArray b;
  b.reserve(preguntas.size() * LongRegistro);
  for (const Pregunta& p : preguntas) AnadirRegistro(b, p);
  return b;
}

// A lone CR or LF is kept as it is; just the pair is shortened, so "uno\r\ndos   " becomes
// "uno\ndos".
QString CampoACelda(const QString& campo) {
  return SinBlancosAlFinal(campo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void RegistroACeldas(QByteArrayView registro, QString celdas[4]) {
  for (int c = 0; c < 4; ++c) {
    // The padding dropped before decoding: a blank decodes to a blank.
    QByteArrayView campo = registro.sliced(InicioCampo(0, c), LongCampo);
    while (!campo.isEmpty() && campo.back() == ' ') campo.chop(1);
    celdas[c] = CampoACelda(Windows1252::Decodificar(campo.toByteArray()));
  }
}

// The result can be handed to both RegistroACsv and Revisor::Registro, so that a record that is
// exported and checked has its padding scanned once. The view must hold a whole record.
void LargosDeCampos(QByteArrayView registro, qsizetype largos[4]) {
  for (int c = 0; c < 4; ++c) largos[c] = LargoSinBlancos(registro.data() + InicioCampo(0, c), LongCampo);
}

void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador, const qsizetype* largos) {
  // Straight from the code page's bytes to UTF-8, every field quoted and each quote inside
  // doubled, a line break as LF, the row ending in CR LF: the cells of RegistroACeldas without
  // a text in between, so that an export runs at the speed of reading.
  static const auto kUtf8 = [] {
    std::array<std::array<char, 4>, 256> t{};  // length, then the bytes
    for (int b = 0x80; b < 0x100; ++b) {
      // Bytes below 0x80 are the same in UTF-8 and need no entry. 0xE9 gives length 2 and C3 A9;
      // 0x80, the euro sign, gives length 3 and E2 82 AC, which fills the four places.
      const QByteArray u = Windows1252::Decodificar(QByteArray(1, static_cast<char>(b))).toUtf8();
      t[b][0] = static_cast<char>(u.size());
      for (qsizetype k = 0; k < u.size(); ++k) t[b][k + 1] = u[k];
    }
    return t;
  }();
  // Room for the worst case (three bytes for each one), written through a pointer.
  const qsizetype antes = destino.size();
  // For each field, three bytes per character plus two quotes and a separator, then two for the CR
  // LF. A doubled quote takes two bytes and so fits within the three. A change that writes more
  // per character must raise this, as the pointer is not checked.
  destino.resize(antes + 4 * (3 * LongCampo + 3) + 2);
  char* o = destino.data() + antes;
  static const auto kAtender = [] {
    std::array<bool, 256> t{};
    // LF is not listed, so it is copied as a plain byte; that is what remains of a CR LF once its
    // CR is skipped.
    for (int b = 0; b < 256; ++b) t[b] = b >= 0x80 || b == '"' || b == '\r';
    return t;
  }();
  for (int c = 0; c < 4; ++c) {
    if (c > 0) *o++ = separador;
    const char* p = registro.data() + InicioCampo(0, c);
    const qsizetype n = largos ? largos[c] : LargoSinBlancos(p, LongCampo);
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (!kAtender[b]) {
        *o++ = static_cast<char>(b);
      } else if (b == '"') {
        *o++ = '"';
        *o++ = '"';
      } else if (b == '\r') {
        if (!(i + 1 < n && p[i + 1] == '\n')) *o++ = '\r';  // CR LF is a line break: "\n"
      } else {
        std::memcpy(o, kUtf8[b].data() + 1, static_cast<size_t>(kUtf8[b][0]));
        o += kUtf8[b][0];
      }
    }
    *o++ = '"';
  }
  *o++ = '\r';
  *o++ = '\n';
  // Cuts the room back to what was written; the pointer o must not be used after this.
  destino.resize(o - destino.constData());
}

// The division leaves out an incomplete record at the end. No header row is written.
QByteArray ACsv(QByteArrayView temario, char separador) {
  QByteArray csv;
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) RegistroACsv(csv, temario.sliced(InicioCampo(k, 0), LongRegistro), separador);
  return csv;
}

void Revisor::Anadir(const Problema& p) {
  if (rev_.numProblemas++ < kMaxGuardados) rev_.problemas << p;
}

void Revisor::Registro(QByteArrayView r, const qsizetype* largos) {
  // Raised before use, so the first record is question 1; number 0 stays free for problems of the
  // whole file.
  const qsizetype k = ++rev_.preguntas;
  for (int c = 0; c < 4; ++c)
    ComprobarCampo(r.sliced(InicioCampo(0, c), LongCampo), k, c + 1, [this](const Problema& p) { Anadir(p); },
                   largos ? largos[c] : -1);
}

void Revisor::RegistrosCero(qsizetype n) {
  // Every zero record has the same problems, so they are worked out once with question number 0,
  // and each copy gets its real number below.
  if (!ceroHecho_) {
    const QByteArray cero(LongRegistro, '\0');
    for (int c = 0; c < 4; ++c)
      ComprobarCampo(QByteArrayView(cero).sliced(InicioCampo(0, c), LongCampo), 0, c + 1,
                     [this](const Problema& p) { cero_ << p; });
    ceroHecho_ = true;
  }
  // Told one by one while they are kept, then only counted.
  while (n > 0 && rev_.problemas.size() < kMaxGuardados) {
    ++rev_.preguntas;
    for (Problema p : cero_) {
      p.pregunta = rev_.preguntas;
      Anadir(p);
    }
    --n;
  }
  rev_.preguntas += n;
  rev_.numProblemas += n * cero_.size();
}

Revision Revisor::Terminar(qsizetype cola) {
  // Works on a copy, so the tail and the notices do not stay in the Revisor and a second call does
  // not add them twice.
  Revision rev = rev_;
  rev.cola = cola;
  if (cola > 0) {
    const Problema p{0, 0,
                     QStringLiteral("tras la última pregunta completa quedan %1 bytes sueltos; ZORVAL no "
                                    "los lee y escribe encima la próxima pregunta que se añada")
                         .arg(cola)};
    if (rev.numProblemas++ < kMaxGuardados) rev.problemas << p;
    else rev.problemas.back() = p;  // the tail is always told
  }
  // A file with no whole record but some stray bytes already has the problem of its tail, so this
  // notice is kept for an empty one.
  if (rev.preguntas == 0 && cola == 0) rev.avisos << QStringLiteral("no tiene ninguna pregunta");
  if (rev.preguntas > MaxPreg)
    rev.avisos << QStringLiteral("tiene %1 preguntas: ZORVAL las pregunta todas, pero no deja añadir más")
                      .arg(rev.preguntas);
  return rev;
}

Revision Comprobar(QByteArrayView temario) {
  Revisor r;
  // The quotient is the number of whole records, and the remainder goes to Terminar as the tail.
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) r.Registro(temario.sliced(InicioCampo(k, 0), LongRegistro));
  return r.Terminar(temario.size() % LongRegistro);
}

QList<Entrada> Listar(const QString& carpeta) {
  QList<Entrada> lista;
  for (const QString& n : Carpeta::Temarios(carpeta)) {
    // Each file is opened, not just measured, so that one that cannot be read shows -1 and stays
    // in the list.
    QFile f(QDir(carpeta).filePath(n));
    lista << Entrada{n, f.open(QIODevice::ReadOnly) ? f.size() : -1};
  }
  return lista;
}

// Z is never a last letter, just a prefix worth 25 parts, so longer names sort after shorter ones:
// 0 gives A, 24 gives Y, 25 gives ZA, 49 gives ZY and 50 gives ZZA. With all 26 letters as
// endings, Z would come before ZA but AA would fall between A and B.
QString Sufijo(qsizetype n) {
  QString s;
  while (n >= 25) {
    s += u'Z';
    n -= 25;
  }
  return s + QChar(u'A' + static_cast<char16_t>(n));
}

// The tests run from emptiness to length to characters and the first that fails gives the reason,
// so a name that is too long is not also told about its letters.
bool NombreAceptado(const QString& nombre, QString* porque) {
  QString p;
  if (nombre.isEmpty()) p = QStringLiteral("el nombre está vacío");
  else if (nombre.size() > NombreTemario::LongMaxNombre)
    p = QStringLiteral("tiene %1 caracteres y caben %2").arg(nombre.size()).arg(NombreTemario::LongMaxNombre);
  else if (!NombreTemario::CaracteresValidos(nombre)) {
    QStringList malos;
    for (const QChar c : nombre) {
      const QString t = QStringLiteral("«%1»").arg(c);
      // Each character is tested alone to find the culprits, and a repeated one is named once.
      if (!NombreTemario::CaracteresValidos(QString(c)) && !malos.contains(t)) malos << t;
    }
    p = QStringLiteral("tiene %1; solo se aceptan letras sin acentuar, ñ y blancos").arg(malos.join(QStringLiteral(", ")));
  }
  // porque may be null when the reason is not wanted; for an accepted name it is set to an empty
  // text, which clears any earlier reason.
  if (porque) *porque = p;
  return p.isEmpty();
}

}  // namespace Temario
