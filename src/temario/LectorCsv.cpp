// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorCsv.h"

#include <QRegularExpression>
#include <algorithm>

#include <cerrno>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCampo.h"

namespace {

// The cast matters where char is signed: a byte from 0x80 up would be negative there and pass the
// test. An empty cell counts as ASCII.
bool SoloAscii(QByteArrayView b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A cell as a header's word: small letters, no accents, single blanks, no final colon.
QString Normalizada(const QString& celda) {
  // Form D splits an accented letter into its base and a combining mark, and the next step drops
  // the mark: "Cuestión:" ends as "cuestion". The word lists below are therefore written without
  // accents.
  QString t = celda.normalized(QString::NormalizationForm_D).toLower().simplified();
  t.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  while (!t.isEmpty() && (t.back() == u':' || t.back() == u'.')) t.chop(1);
  return t;
}

// Matches whole words, not parts of them. "respuesta_1" splits at the underscore and gives
// "respuesta", but "respuesta1" stays in one piece, since digits count as letters here, and
// matches nothing. Expects text already through Normalizada.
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
         TienePalabra(
             t, {"respuesta", "respuestas", "correcta", "correcto", "incorrecta", "incorrecto", "falsa",    "falso",
                 "erronea",   "erroneo",    "mala",     "buena",    "opcion",     "distractor", "solucion", "answer",
                 "correct",   "incorrect",  "wrong",    "false",    "right",      "option"});
}

// Four cells that name the columns: a word for the question first, words for answers after.
bool EsCabecera(const QStringList& celdas) {
  // Leer passes an empty list when the first cell is long or holds a question mark, so the size
  // test also turns those rows down. It passes four cells at most, so a wider row is judged by its
  // first four.
  if (celdas.size() != 4 || !TituloDePregunta(celdas[0])) return false;
  return std::all_of(celdas.begin() + 1, celdas.end(), TituloDeRespuesta);
}
// Not a header as told above, but two cells or more read like column names.
bool PareceCabecera(const QStringList& celdas) {
  if (std::any_of(celdas.begin(), celdas.end(), [](const QString& t) { return t.contains(u'?'); })) return false;
  // "Pregunta, Correcta, F1, F2" shows the difference: "f1" is no word for an answer, so
  // EsCabecera says no, but two cells match and the row is held as doubtful.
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

// Cells must have no bytes at all. Leer passes over such a row without counting it as the first
// one or asking for its four fields.
bool FilaVacia(const Csv::Fila& f) {
  return std::all_of(f.campos.begin(), f.campos.end(), [](const QByteArray& c) { return c.isEmpty(); });
}

// Whether a cell, as the first of a row, may name the question's column: short, with no
// question mark, and (when it is ASCII) with one of the words for it.
bool PuedeSerTitulo(const QByteArray& celda) {
  // The limit is in bytes: 40 characters of at most four UTF-8 bytes each make 160, so anything
  // longer is also past the limit in TituloDePregunta.
  if (celda.size() > 160 || celda.contains('?')) return false;  // more than 40 characters, or a question
  // An accent can hide the word from a search by bytes, as in "Cuestión", so the doubt counts as a
  // yes. A wrong yes only sends the row the full way; a wrong no would skip the header notice in
  // Leer.
  if (!SoloAscii(celda)) return true;
  const QByteArray t = celda.toLower();
  return t.contains("pregunta") || t.contains("enunciado") || t.contains("cuestion") || t.contains("question");
}

}  // namespace

namespace Temario {

Importador::Importador(Csv::Fuente fuente, const OpcionesCsv& opciones)
    : lector_(std::move(fuente), opciones.separador), opciones_(opciones) {
  if (opciones.codificacion == Codificacion::Windows1252) leida_ = Codificacion::Windows1252;
}

// Decodes one cell and keeps the record of encodings: filaUtf8_ and filaNoUtf8_ hold the first row
// with non-ASCII text of each kind, 0 while there is none. When bien comes back false, Leer must
// drop the row.
QString Importador::Decodificar(const QByteArray& bytes, const Csv::Fila& f, int columna, bool& bien) {
  bien = true;
  if (opciones_.codificacion == Codificacion::Windows1252) return Windows1252::Decodificar(bytes);
  // ASCII reads the same in both encodings, so it proves neither and leaves the record alone.
  if (SoloAscii(bytes)) return QString::fromLatin1(bytes);
  const qsizetype malo = Csv::PrimerByteNoUtf8(bytes);
  if (malo < 0) {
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
    // Valid UTF-8 is read as such even after leida_ has turned to Windows-1252: the choice is made
    // cell by cell, and leida_ serves to notice a mixture.
    return QString::fromUtf8(bytes);
  }
  if (filaNoUtf8_ == 0) filaNoUtf8_ = f.numero;
  // malo counts from 0 and the message from 1: with malo 6 and a byte 0xF3 it says "byte 0xf3 en
  // la posición 7 del campo".
  const QString donde = QStringLiteral("byte 0x%1 en la posición %2 del campo")
                            .arg(static_cast<uchar>(bytes[malo]), 2, 16, QLatin1Char('0'))
                            .arg(malo + 1);
  if (opciones_.codificacion == Codificacion::Utf8) {
    // Set for each such cell, though the fault is told only for the first one. Later rows are
    // dropped on bien alone.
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
  if (leida_ == Codificacion::Utf8) {
    // This change happens once and is not undone. If a UTF-8 row or cell came before it, the file
    // is a mixture; if only ASCII did, the file is simply taken as Windows-1252.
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

// Quick way for plain rows: writes the four cells straight into the record, with no QString
// between. False means "take the full way", not "bad row"; by then registro may be partly written,
// but the reader's own state is untouched.
bool Importador::Directo(const Csv::Fila& f, char* registro) {
  if (f.numCampos != 4 || PuedeSerTitulo(f.campos[0])) return false;
  for (int k = 0; k < 4; ++k)
    if (f.largos[k] > Csv::kMaxCampo) return false;
  // What Decodificar would do to the reader's record of encodings, on a copy: kept when the
  // row goes straight to its record.
  const bool w1252 = opciones_.codificacion == Codificacion::Windows1252;
  const bool automatica = opciones_.codificacion == Codificacion::Automatica;
  Codificacion leida = leida_;
  qsizetype filaUtf8 = filaUtf8_, filaNoUtf8 = filaNoUtf8_;
  for (int k = 0; k < 4; ++k) {
    char* const o = registro + k * LongCampo;
    bool ascii = true;
    using Escrito = EscritorCampo::Escrito;
    // Tries UTF-8 first, unless the options say Windows-1252. A cell that comes back as Mirar is
    // left to the full way.
    const Escrito e = EscritorCampo(o, k).Celda(f.campos[k], !w1252, ascii);
    if (e == Escrito::Mirar) return false;
    if (w1252) continue;
    if (e == Escrito::Bien) {
      if (ascii) continue;
      if (filaUtf8 == 0) filaUtf8 = f.numero;
      // Stops before anything is kept, so that Decodificar meets the same mixture again and tells
      // it.
      if (leida == Codificacion::Windows1252 && automatica && !mezclaDicha_) return false;  // a mixture
      continue;
    }
    if (!automatica) return false;  // not UTF-8, and said to be
    if (filaNoUtf8 == 0) filaNoUtf8 = f.numero;
    if (leida == Codificacion::Utf8) {
      leida = Codificacion::Windows1252;
      if (filaUtf8 != 0 && !mezclaDicha_) return false;  // a mixture
    }
    // Second try on the same cell, now as Windows-1252, written over what the first one left in
    // that field.
    if (EscritorCampo(o, k).Celda(f.campos[k], false, ascii) != Escrito::Bien) return false;
  }
  // Kept only once all four cells are in. Were leida_ changed earlier and the row then sent the
  // full way, Decodificar would find the change already made and skip its check for a mixture.
  leida_ = leida;
  filaUtf8_ = filaUtf8;
  filaNoUtf8_ = filaNoUtf8;
  return true;
}

bool Importador::Siguiente(Pregunta& p) { return Leer(&p, nullptr); }

bool Importador::Siguiente(char* registro) { return Leer(nullptr, registro); }

// Common body of both Siguiente: one of p and registro is null, and the other takes the result.
// Rows with faults are told and passed over, so true always comes with a good row, and false means
// the reader has no more.
bool Importador::Leer(Pregunta* p, char* registro) {
  Csv::Fila& f = fila_;
  QList<Csv::Fallo> deLaFila;
  while (lector_.Siguiente(f, deLaFila)) {
    if (FilaVacia(f)) {
      for (const Csv::Fallo& x : deLaFila) Fallo(x);
      deLaFila.clear();
      continue;
    }
    // The first row may be a header, and a row with faults has them told: those take the full way.
    if (registro != nullptr && !primera_ && deLaFila.isEmpty() && Directo(f, registro)) return true;
    // Only four cells are decoded; any beyond them count just for the "sobran campos" fault, which
    // looks at numCampos.
    const auto n = static_cast<int>(std::min<qsizetype>(f.numCampos, 4));
    bool decodificada = true;
    Pregunta r;
    for (int k = 0; k < n; ++k) {
      bool bien = true;
      r.campos[k] = Decodificar(f.campos[k], f, k + 1, bien);
      // The loop goes on after a bad cell, so the other cells still enter the record of encodings.
      decodificada = decodificada && bien;
    }
    // Only a short first cell can name a column: most rows need no look.
    const bool corta = n > 0 && r.campos[0].size() <= 40 && !r.campos[0].contains(u'?');
    QStringList celdas;
    if (corta)
      for (int k = 0; k < n; ++k) celdas << Normalizada(r.campos[k]);
    const bool primera = primera_;
    // Spent by the first row that is not empty, whatever becomes of it: a header below two blank
    // rows is still recognised.
    primera_ = false;
    if (primera && opciones_.cabecera != Temario::Cabecera::No) {
      QStringList vistas;
      for (int k = 0; k < n; ++k) vistas << r.campos[k].simplified();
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
      // What exportar writes, every cell quoted, it reads back as it is.
      if (PareceCabecera(celdas) && !f.entreComillas) {
        // Column 0 stands for the whole row, and sorts ahead of the faults of its cells. Being a
        // fault, it keeps the row out until the options settle the doubt.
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
    // Skipped when a cell failed to decode, since its text may be empty or misread and would bring
    // faults that are not the row's own. Passing n keeps the check to the cells present.
    if (decodificada) ComprobarCampos(r, fallos, n);
    for (const auto& [columna, texto] : fallos) deLaFila << Csv::Fallo{f.numero, columna, texto + EnLinea(f)};
    for (int k = 0; k < n; ++k)
      if (f.largos[k] > Csv::kMaxCampo)
        deLaFila << Csv::Fallo{
            f.numero, k + 1,
            QStringLiteral("tiene más de %1 bytes; caben %2 caracteres").arg(Csv::kMaxCampo).arg(LongMaxTexto) +
                EnLinea(f)};
    // With three fields, n is 3: the fault goes to column 4 and names Columnas()[3], the first one
    // missing.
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
    // Faults come from the reader, the checks and the counts in turn; sorting puts them in column
    // order, and being stable it keeps that turn within a column.
    std::stable_sort(deLaFila.begin(), deLaFila.end(),
                     [](const Csv::Fallo& a, const Csv::Fallo& b) { return a.columna < b.columna; });
    // decodificada is needed too: Decodificar tells its faults directly, or stays quiet after the
    // first, so deLaFila can be empty for a row that must not pass.
    const bool conFallos = !deLaFila.isEmpty() || !decodificada;
    for (const Csv::Fallo& x : deLaFila) Fallo(x);
    deLaFila.clear();
    if (conFallos) continue;
    if (p) {
      *p = std::move(r);
    } else {
      // Emptied first because AnadirRegistro adds at the end; the buffer's memory serves again for
      // the next row. The copy covers the whole record, and with it whatever Directo left there.
      registro_.resize(0);
      AnadirRegistro(registro_, r);
      std::memcpy(registro, registro_.constData(), LongRegistro);
    }
    return true;
  }
  // Faults the reader gave along with its last false belong to no row returned, and would be lost
  // without this.
  for (const Csv::Fallo& x : deLaFila) Fallo(x);
  // Told at the end, when the whole file has been seen, and not if a mixture was already told.
  // Looking in avisos_ first keeps it single when Siguiente is called again after the end.
  if (leida_ == Codificacion::Windows1252 && opciones_.codificacion == Codificacion::Automatica && !mezclaDicha_ &&
      !avisos_.contains(QStringLiteral("no es UTF-8: se ha leído como Windows-1252 (lo que escriben por omisión "
                                       "LibreOffice Calc y Excel)")))
    avisos_.prepend(QStringLiteral("no es UTF-8: se ha leído como Windows-1252 (lo que escriben por omisión "
                                   "LibreOffice Calc y Excel)"));
  return false;
}

}  // namespace Temario
