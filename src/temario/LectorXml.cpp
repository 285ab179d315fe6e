// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/LectorXml.h"

#include <algorithm>
#include <cerrno>

#include "temario/Mensajes.h"
#include "temario/TextoConFormato.h"

namespace {

// Pulls questions out of a bank one per call. Siguiente loops over Token, which asks Alimentar for
// another piece of bytes when the parser runs dry. Pregunta, Texto and Saltar each consume an
// opened element through its end tag, so their caller resumes at the depth it was at. A fatal
// error is remembered in ilegible_, acabado_ and agotada_, and unwinds the nested loops as Invalid
// tokens. Dropped items are counted per question and join the totals when the question is taken;
// Notas tells them once, at the end.
constexpr qsizetype kTrozo = 1 << 16;

// "1 imagen", "2 imágenes".
QString Cuantas(qsizetype n, const char* una, const char* varias) {
  return n == 1 ? QStringLiteral("1 %1").arg(QString::fromUtf8(una))
                : QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(varias));
}

// Why a question of this type cannot be one of a syllabus; empty for a multiple-choice one,
// whose answers decide.
QString PorTipo(QStringView tipo) {
  // An empty result means the type is accepted; Pregunta goes on to judge <single> and the
  // fractions. A missing type attribute falls through to the last line and is refused.
  if (tipo == u"multichoice") return {};
  if (tipo == u"truefalse") return QStringLiteral("es de verdadero o falso");
  if (tipo == u"shortanswer") return QStringLiteral("es de respuesta corta");
  if (tipo == u"numerical") return QStringLiteral("es numérica");
  if (tipo == u"matching") return QStringLiteral("es de emparejar");
  if (tipo == u"essay") return QStringLiteral("es de redacción libre");
  if (tipo == u"description") return QStringLiteral("es una descripción, no una pregunta");
  if (tipo == u"cloze" || tipo == u"multianswer") return QStringLiteral("es de huecos incrustados (cloze)");
  return QStringLiteral("es de tipo «%1», que un temario no guarda").arg(tipo);
}

// A text in the format Moodle names as the text a student reads.
QString Plano(const QString& texto, QStringView formato, bool& conFormato) {
  // conFormato is set here and never cleared, so one flag passed through the four texts of a
  // question tells whether any of them was converted.
  if (formato == u"html") {
    conFormato = true;
    return Gift::TextoDeHtml(texto);
  }
  if (formato == u"markdown") {
    conFormato = true;
    return Gift::TextoDeMarkdown(texto);
  }
  return texto.trimmed();  // plain_text and moodle_auto_format: as typed
}

}  // namespace

namespace Xml {

// The refusing and skipping are those of the text formats; the bytes go to the parser, not by lines.
Importador::Importador(Csv::Fuente fuente, bool saltar)
    : LectorTexto([](char*, qsizetype) -> qsizetype { return 0; }, saltar, Temario::Codificacion::Utf8),
      fuente_(std::move(fuente)) {
  // With this off, name() gives a tag as written, and a prefix that was never declared is no
  // error.
  xml_.setNamespaceProcessing(false);
}

// Hands the parser one more piece of the input, cut at a character boundary. False means nothing
// was added: the input ended, the read failed (errno_ set) or a byte was not UTF-8 (ilegible_
// set).
bool Importador::Alimentar() {
  trozo_.resize(kTrozo);
  // Cleared first so that a value left by an earlier call is not taken for this read's; a source
  // that fails without setting errno is told as EIO.
  errno = 0;
  const qsizetype r = fuente_(trozo_.data(), kTrozo);
  if (r <= 0) {
    if (r < 0) errno_ = errno ? errno : EIO;
    agotada_ = true;
    // Bytes still waiting at the end of the input are a character that was never completed, told
    // by its first byte.
    if (r == 0 && !resto_.isEmpty()) NoUtf8(lineas_, static_cast<uchar>(resto_[0]));
    return false;
  }
  trozo_.resize(r);
  // UTF-8 checked here, where the line of a bad byte is known: the parser would not say it.
  trozo_.prepend(resto_);
  qsizetype hasta = trozo_.size();
  // A character cut by the piece's end waits for the rest of it.
  qsizetype i = hasta;
  while (i > 0 && hasta - i < 3 && (static_cast<uchar>(trozo_[i - 1]) & 0xC0) == 0x80) --i;
  // Finds the lead byte of the last character and compares the length it announces with the bytes
  // present. A piece ending in E2 82 has i - 1 on E2, which wants 3 bytes and has 2, so hasta
  // moves before E2 and both bytes go to resto_ for the next piece.
  if (i > 0) {
    const auto c = static_cast<uchar>(trozo_[i - 1]);
    const int largo = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (c >= 0xC0 && largo > hasta - (i - 1)) hasta = i - 1;
  }
  resto_ = trozo_.sliced(hasta);
  const QByteArrayView dado = QByteArrayView(trozo_).first(hasta);
  // Must come before lineas_ moves on, since lineas_ is still the line where this piece starts:
  // with lineas_ at 10 and two line feeds before the bad byte, the line told is 12.
  if (const qsizetype malo = Csv::PrimerByteNoUtf8(dado); malo >= 0) {
    const QByteArrayView antes = dado.first(malo);
    NoUtf8(lineas_ + std::count(antes.begin(), antes.end(), '\n'), static_cast<uchar>(dado[malo]));
    return false;
  }
  lineas_ += std::count(dado.begin(), dado.end(), '\n');
  xml_.addData(dado.toByteArray());
  return true;
}

void Importador::NoUtf8(qsizetype linea, uchar byte) {
  Ilegible(linea, QStringLiteral("no es texto UTF-8 (el byte 0x%1): guárdelo en UTF-8, como lo escribe Moodle")
                      .arg(byte, 2, 16, QLatin1Char('0')));
}

// Setting the three flags together matters: agotada_ stops Token from feeding more, acabado_ ends
// the loop in Siguiente, and ilegible_ keeps Roto from telling a second error.
void Importador::Ilegible(qsizetype linea, const QString& porque) {
  Fallo({linea, 0, porque});
  ilegible_ = acabado_ = agotada_ = true;
}

// Running out of data is an error the parser recovers from once more is added, so that one alone
// leads to Alimentar and another readNext. Every other token or error goes straight to the caller,
// as does the end of data when nothing more can be fed.
QXmlStreamReader::TokenType Importador::Token() {
  for (;;) {
    const QXmlStreamReader::TokenType t = xml_.readNext();
    if (t != QXmlStreamReader::Invalid || xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError || agotada_ ||
        !Alimentar())
      return ilegible_ ? QXmlStreamReader::Invalid : t;
  }
}

void Importador::Roto() {
  if (errno_ != 0 || ilegible_) return;  // a failed read is told as such, and a byte that is no UTF-8 was
  const qsizetype linea = xml_.lineNumber() > 0 ? xml_.lineNumber() : 1;
  if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
    Ilegible(linea, QStringLiteral("el archivo acaba antes de cerrar <quiz>: está cortado"));
  else Ilegible(linea, QStringLiteral("no es XML bien formado (%1)").arg(xml_.errorString()));
}

void Importador::Saltar() {
  for (int hondo = 1; hondo > 0;) {
    switch (Token()) {
      case QXmlStreamReader::Invalid: return;
      case QXmlStreamReader::StartElement:
        ++hondo;
        if (xml_.name() == u"file") ++imagenesAqui_;
        break;
      case QXmlStreamReader::EndElement: --hondo; break;
      default: break;
    }
  }
}

QString Importador::Texto(QString* formato) {
  // Read before the first Token, because the attributes belong to the start tag the reader stands
  // on.
  if (formato) *formato = xml_.attributes().value(QLatin1StringView("format")).toString();
  QString propio, texto;
  bool enTexto = false, hayTexto = false;
  for (int hondo = 1; hondo > 0;) {
    switch (Token()) {
      case QXmlStreamReader::Invalid: return {};
      case QXmlStreamReader::StartElement:
        if (hondo == 1 && xml_.name() == u"text") {
          ++hondo;
          enTexto = hayTexto = true;
        } else if (hondo == 1 && xml_.name() == u"feedback") {
          // The recursive call consumes the <feedback> through its end tag, so hondo stays as it
          // is. This is how an answer's comment is counted without mixing into the answer's text.
          if (!Texto().trimmed().isEmpty()) ++comentariosAqui_;
        } else {
          if (xml_.name() == u"file") ++imagenesAqui_;
          Saltar();
        }
        break;
      case QXmlStreamReader::Characters: {
        // Far beyond any field, what is longer is kept only in part: it is refused as too long.
        QString& a = enTexto ? texto : propio;
        // The parser may give one text in several pieces, hence the appending. The size is checked
        // before each, so the result can pass the limit by one piece.
        if ((enTexto || hondo == 1) && a.size() < Moodle::kMaxBloque) a += xml_.text();
        break;
      }
      // Only the end of <text> (2 to 1) or of the element itself (1 to 0) arrives here; other
      // children were consumed whole by the calls above.
      case QXmlStreamReader::EndElement:
        --hondo;
        if (hondo == 1) enTexto = false;
        break;
      default: break;
    }
  }
  return hayTexto ? texto : propio;
}

bool Importador::Pregunta(Temario::Pregunta& p) {
  const qsizetype linea = xml_.lineNumber();
  const QString tipo = xml_.attributes().value(QLatin1StringView("type")).toString();
  imagenesAqui_ = comentariosAqui_ = pistasAqui_ = etiquetasAqui_ = 0;
  // A category entry gives no question: its name stays in categoria_ and holds for the questions
  // that follow, until another entry replaces it.
  if (tipo == u"category") {
    for (int hondo = 1; hondo > 0;) {
      const QXmlStreamReader::TokenType t = Token();
      if (t == QXmlStreamReader::Invalid) return false;
      if (t == QXmlStreamReader::EndElement) --hondo;
      else if (t == QXmlStreamReader::StartElement && xml_.name() == u"category") categoria_ = Texto().trimmed();
      else if (t == QXmlStreamReader::StartElement) Saltar();
    }
    return false;
  }
  QString enunciado, formato, single;
  struct Respuesta {
    QString texto, formato, fraccion;
  };
  QList<Respuesta> respuestas;
  for (int hondo = 1; hondo > 0;) {
    const QXmlStreamReader::TokenType t = Token();
    if (t == QXmlStreamReader::Invalid) return false;
    if (t == QXmlStreamReader::EndElement) {
      --hondo;
      continue;
    }
    if (t != QXmlStreamReader::StartElement) continue;
    // A view into the parser's own data, so it is compared before the branch taken moves the
    // reader on.
    const QStringView nombre = xml_.name();
    if (nombre == u"questiontext") {
      enunciado = Texto(&formato);
    } else if (nombre == u"answer") {
      Respuesta r;
      r.fraccion = xml_.attributes().value(QLatin1StringView("fraction")).toString();
      r.texto = Texto(&r.formato);
      respuestas << r;
    } else if (nombre == u"single") {
      single = Texto().trimmed();
    } else if (nombre == u"generalfeedback" || nombre == u"correctfeedback" || nombre == u"partiallycorrectfeedback" ||
               nombre == u"incorrectfeedback") {
      if (!Texto().trimmed().isEmpty()) ++comentariosAqui_;
    } else if (nombre == u"hint") {
      if (!Texto().trimmed().isEmpty()) ++pistasAqui_;
    } else if (nombre == u"tags") {
      for (int dentro = 1; dentro > 0;) {
        const QXmlStreamReader::TokenType u = Token();
        if (u == QXmlStreamReader::Invalid) return false;
        if (u == QXmlStreamReader::EndElement) --dentro;
        else if (u == QXmlStreamReader::StartElement && xml_.name() == u"tag") ++etiquetasAqui_, Saltar();
        else if (u == QXmlStreamReader::StartElement) Saltar();
      }
    } else {
      Saltar();
    }
  }
  // Judged once the whole element has been read, so a refused question leaves the reader on its
  // end tag and the next one can be read. The first reason found is the one told: type, then
  // <single>, then the fractions.
  QString porque = PorTipo(tipo);
  if (porque.isEmpty() && (single == u"false" || single == u"0"))
    porque = QStringLiteral("es de varias respuestas (<single>false</single>: se marca más de una)");
  int correctas = 0, falsas = 0;
  bool penalizacion = false;
  // Slot 0 is the right answer, 1 and 2 the wrong ones in file order. They point into respuestas,
  // which must not change from here on.
  const Respuesta* elegidas[3] = {nullptr, nullptr, nullptr};
  for (const Respuesta& r : respuestas) {
    if (!porque.isEmpty()) break;
    bool numero = true;
    // A missing fraction counts as 0, a wrong answer. Fractions 100, 0 and -25 give one right, two
    // wrong and penalizacion set; a 50 is refused as partial.
    const double f = r.fraccion.isEmpty() ? 0 : r.fraccion.trimmed().toDouble(&numero);
    if (!numero) porque = QStringLiteral("una respuesta vale «%1», que no es un número").arg(r.fraccion);
    else if (f == 100) {
      if (correctas++ == 0) elegidas[0] = &r;
    } else if (f <= 0) {
      penalizacion = penalizacion || f < 0;
      if (falsas < 2) elegidas[1 + falsas] = &r;
      ++falsas;
    } else {
      porque = QStringLiteral("da puntos parciales (una respuesta vale %1 %)").arg(r.fraccion.trimmed());
    }
  }
  // Also what guarantees that the three pointers are set before they are followed below; surplus
  // answers were counted without being stored.
  if (porque.isEmpty() && (correctas != 1 || falsas != 2))
    porque = Mensajes::NoEsUnaCorrectaYDosFalsas(correctas, falsas);
  if (!porque.isEmpty()) {
    NoCabe(linea, porque);
    return false;
  }
  bool conFormato = false;
  p.campos[0] = Plano(enunciado, formato, conFormato);
  for (int k = 0; k < 3; ++k) p.campos[k + 1] = Plano(elegidas[k]->texto, elegidas[k]->formato, conFormato);
  // Nothing is added to the totals before this passes, so the final notes speak of questions
  // taken, not of refused ones.
  if (!Cabe(p, linea)) return false;
  // The count grows only for a question with the flag set, and its line is kept when the count was
  // still 0, that is, for the first.
  if (conFormato && conFormato_++ == 0) lineaConFormato_ = linea;
  if (penalizacion && conPenalizacion_++ == 0) lineaConPenalizacion_ = linea;
  imagenes_ += imagenesAqui_;
  comentarios_ += comentariosAqui_;
  pistas_ += pistasAqui_;
  etiquetas_ += etiquetasAqui_;
  return true;
}

void Importador::Notas() {
  if (conFormato_ > 0)
    Avisar(QStringLiteral("%1 en HTML o Markdown (la primera, en la línea %2) se %3 como texto sin formato: sin "
                          "etiquetas, con cada párrafo o <br> como un salto de línea")
               .arg(Cuantas(conFormato_, "pregunta", "preguntas"))
               .arg(lineaConFormato_)
               .arg(conFormato_ == 1 ? QStringLiteral("lee") : QStringLiteral("leen")));
  if (conPenalizacion_ > 0)
    Avisar(QStringLiteral("%1 respuestas falsas que restan puntos (la primera, en la línea %2): se importan "
                          "como falsas, sin lo que restan, que un temario no guarda")
               .arg(conPenalizacion_ == 1 ? QStringLiteral("1 pregunta tiene")
                                          : QStringLiteral("%1 preguntas tienen").arg(conPenalizacion_))
               .arg(lineaConPenalizacion_));
  QStringList fuera;
  if (imagenes_) fuera << Cuantas(imagenes_, "imagen", "imágenes");
  if (comentarios_) fuera << Cuantas(comentarios_, "comentario (retroalimentación)", "comentarios (retroalimentación)");
  if (pistas_) fuera << Cuantas(pistas_, "pista", "pistas");
  if (etiquetas_) fuera << Cuantas(etiquetas_, "etiqueta", "etiquetas");
  if (!fuera.isEmpty()) {
    // The last item is taken off to be joined with «y»: three items read "1 imagen, 2 pistas y 3
    // etiquetas", and a single one stands alone.
    const QString ultima = fuera.takeLast();
    Avisar(QStringLiteral("se dejan fuera, porque un temario no los guarda: %1")
               .arg(fuera.isEmpty() ? ultima : fuera.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultima));
  }
}

bool Importador::Siguiente(Temario::Pregunta& p) {
  while (!acabado_) {
    switch (Token()) {
      case QXmlStreamReader::Invalid:
        Roto();
        // Needed even when Roto says nothing, as after a failed read; otherwise the loop would go
        // on asking for tokens.
        acabado_ = true;
        break;
      case QXmlStreamReader::StartDocument:
        // compare gives 0 when equal, so any other declared encoding is refused; a file that
        // declares none goes on and is checked as UTF-8.
        if (const QStringView e = xml_.documentEncoding(); !e.isEmpty() && e.compare(u"utf-8", Qt::CaseInsensitive)) {
          Ilegible(xml_.lineNumber(),
                   QStringLiteral("está en %1; se lee en UTF-8, como lo escribe Moodle: guárdelo en UTF-8").arg(e));
        }
        break;
      case QXmlStreamReader::DTD:
        Ilegible(xml_.lineNumber() - xml_.text().trimmed().count(u'\n'),  // where it starts
                 QStringLiteral("tiene una declaración <!DOCTYPE>, que un banco de Moodle no lleva y cuyas entidades "
                                "podrían crecer sin fin: no se lee"));
        break;
      case QXmlStreamReader::StartElement:
        // The first element must be the root. Later ones seen here are its direct children,
        // because each is consumed whole below.
        if (!empezado_) {
          empezado_ = true;
          if (xml_.name() != u"quiz") {
            Ilegible(xml_.lineNumber(),
                     QStringLiteral("no es un banco de preguntas de Moodle: empieza por <%1>, no por <quiz>")
                         .arg(xml_.name()));
          }
        } else if (xml_.name() == u"question") {
          if (Pregunta(p)) return true;
        } else {
          Saltar();
        }
        break;
      case QXmlStreamReader::EndDocument: acabado_ = true; break;
      default: break;
    }
  }
  // Reached when the file is finished or refused, not when a question is returned; the flag keeps
  // further calls from repeating the notes.
  if (!notasDichas_) Notas();
  notasDichas_ = true;
  return false;
}

}  // namespace Xml
