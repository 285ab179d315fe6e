// SPDX-License-Identifier: GPL-3.0-or-later
// The learning platform's formats: GIFT both ways, Aiken in, each as Moodle reads and writes
// it; what a syllabus cannot hold is refused with its line and why, or skipped with a word.
#include <QFileInfo>
#include <QTemporaryDir>

#include "Orden.h"
#include "comun/Banco.h"
#include "formato/Windows1252.h"

namespace {

class Formatos : public EnCarpetaTemporal {
 protected:
  // The syllabus a GIFT or Aiken file gives, and what the tool said.
  Salida Importar(const QString& entrada, QStringList opciones = {}) {
    QFile::remove(Ruta(QStringLiteral("t.pre")));
    opciones << QStringLiteral("importar") << entrada << Ruta(QStringLiteral("t.pre"));
    return ZorvalTemario(opciones);
  }
};

// A record from texts in UTF-8, a line break as "\n", as a syllabus holds them.
QByteArray Reg(const char* e, const char* c, const char* f1, const char* f2) {
  QByteArray r;
  for (const char* t : {e, c, f1, f2})
    r += Campo(Windows1252::Codificar(QString::fromUtf8(t).replace(u'\n', QStringLiteral("\r\n"))));
  return r;
}

// Every exported case back to the same syllabus; where Moodle would read a text as something
// else (a marker, a weight, a reserved character), the GIFT that keeps it text.
TEST_F(Formatos, GiftIdaYVueltaExacta) {
  const struct {
    QByteArray registro;
    QString gift;  // the question as written, when it matters how
  } casos[] = {
      {Registro("\xbf"
                "a{b}c ~ d = e # f : g \\ h?\r\nDos l\xedneas\r\n",
                "=uno", "~dos", "//tres"),
       "::t 1\\: ¿a\\{b\\}c \\~ d \\= e \\# f \\: g \\\\ h? Dos líneas::¿a\\{b\\}c \\~ d \\= e \\# f \\: g \\\\ "
       "h?\\nDos líneas\\n {\n=\\=uno\n~\\~dos\n~//tres\n}\n"},
      {Registro("::T\xedtulo:: [html]", "a->b", "c", "d"),
       "::t 2\\: \\:\\:Título\\:\\: [html]::\\:\\:Título\\:\\: [html] {\n"},
      {Registro("[markdown]*P*"), "::t 3\\: [markdown]*P*::[plain][markdown]*P* {\n"},
      // A weight after "=" is text to Moodle: a right answer goes as it is, with no "\%".
      {Registro("P", "%50%", "b", "c"), "{\n=%50%\n~b\n~c\n}\n"},
      {Registro("P", "%100%a", "b", "c"), "{\n=%100%a\n~b\n~c\n}\n"},
      // After "~" Moodle reads a weight: a wrong answer that starts with "%" gets a weight first.
      {Registro("P", "a", "%50%", "%c"), "{\n=a\n~%0%%50%\n~%0%%c\n}\n"},
      // What Moodle takes as a format marker is marked plain text.
      {Registro("P", "[html]<b>a</b>", "[moodle]b", "[markdown]*c*"),
       "{\n=[plain][html]<b>a</b>\n~[plain][moodle]b\n~[plain][markdown]*c*\n}\n"},
      // And what it would take as HTML: its own format lets HTML through.
      {Registro("a <b> & c", "%%x <711>", "%%b & y", "%<"),
       "::t 8\\: a <b> & c::[plain]a <b> & c {\n=[plain]%%x <711>\n~%0%[plain]%%b & y\n~%0%[plain]%<\n}\n"},
      {Registro("P", "a", "", "c"), "{\n=a\n~\n~c\n}\n"},
  };
  QByteArray temario, esperado;
  for (const auto& c : casos) temario += c.registro;
  for (const QByteArray& t :
       {Contenido(QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre")), temario}) {
    Escribir(Ruta(QStringLiteral("t.pre")), t);
    const Salida gift =
        ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=gift"), Ruta(QStringLiteral("t.pre")),
                       Ruta(QStringLiteral("t.gift")), QStringLiteral("--reemplazar")});
    ASSERT_EQ(gift.estado, 0) << gift.error.toStdString();
    const Salida vuelta =
        ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--reemplazar"), QStringLiteral("--sin-limite"),
                       Ruta(QStringLiteral("t.gift")), Ruta(QStringLiteral("v.pre"))});
    ASSERT_EQ(vuelta.estado, 0) << vuelta.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("v.pre"))), t);
  }
  const QString gift = QString::fromUtf8(Contenido(Ruta(QStringLiteral("t.gift"))));
  // A category of the syllabus's name, and each question titled with it.
  EXPECT_TRUE(gift.startsWith(QStringLiteral("$CATEGORY: $course$/t\n\n::t 1\\: "))) << gift.left(80).toStdString();
  for (const auto& c : casos) EXPECT_TRUE(gift.contains(c.gift)) << c.gift.toStdString();
  EXPECT_TRUE(gift.contains(QStringLiteral("::t 4\\: P::P {\n")));
  const Salida aviso =
      ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=gift"), Ruta(QStringLiteral("t.pre"))});
  EXPECT_TRUE(
      aviso.error.contains(QStringLiteral("1 pregunta tiene una respuesta falsa vacía (la primera, la pregunta 9)")))
      << aviso.error.toStdString();
  const Salida ejemplo = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=gift"),
                                        QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre")});
  EXPECT_TRUE(
      ejemplo.salida.startsWith(QStringLiteral("$CATEGORY: $course$/Cultura general\n\n::Cultura general 01\\: ")))
      << ejemplo.salida.left(120).toStdString();
}

// What Moodle reads and shows where the text alone does not say it: each question with the
// record it gives and the note it makes, if any.
TEST_F(Formatos, GiftLoQueMoodleLee) {
  const struct {
    QByteArray gift;
    QByteArray registro;
    QString nota;
  } casos[] = {
      // A title that does not close is none.
      {"// nada\n\n::Sin cerrar P{=C ~F1 ~F2}\n", Registro("Sin cerrar P"), {}},
      {"Primera\nsegunda{=C ~F1 ~F2}\n", Registro("Primera\r\nsegunda"), {}},
      {"P{=C ~%-50%F1 ~%-100%F2}\n", Registro("P"),
       "1 pregunta tiene respuestas falsas que restan puntos (la primera, en la línea 1): se importan como falsas"},
      {"P{=C#¡Bien! ~F1#No ~F2# ####Otra vez}\n", Registro("P"),
       "se dejan fuera, porque un temario no los guarda: 3 comentarios (retroalimentación)"},
      // Two "%" with no number between, or a point after three digits, are no weight: text.
      {"P{=%%x ~%%b ~c}\n", Registro("P", "%%x", "%%b", "c"), {}},
      {"P{=C ~%100.0%b ~%5.5%c ~%0.0%d}\n", "<no existe>", "da puntos parciales (%5.5%)"},
      {"P{=C ~%100.0%b ~%0.0%c}\n", Registro("P", "C", "%100.0%b", "c"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.gift.toStdString());
    QFile::remove(Ruta(QStringLiteral("t.pre")));
    const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=gift"), QStringLiteral("-"),
                                    Ruta(QStringLiteral("t.pre"))},
                                   c.gift);
    EXPECT_EQ(s.estado, c.registro == "<no existe>" ? 1 : 0) << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))), c.registro);
    if (c.nota.isEmpty()) EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    else EXPECT_TRUE(s.error.contains(c.nota)) << s.error.toStdString();
  }
}

// Moodle's own forms, from its documentation: each read as Moodle shows it.
TEST_F(Formatos, GiftComoLoLeeMoodle) {
  const QString moodle = Fixtura(QStringLiteral("gift/moodle.gift"));
  const Salida s = Importar(moodle, {QStringLiteral("--sin-limite")});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Reg("Grant is _____ in Grant's tomb.", "entombed", "buried", "living") +
                Reg("The American holiday of Thanksgiving is celebrated on the _____ Thursday of November.", "fourth",
                    "second", "third") +
                Reg("¿Cuál es la capital de Francia?", "París", "Lisboa", "Roma y Milán") +
                Reg("Primera línea\nsegunda línea\nOtro párrafo con \"comillas\" & más.", "Sí", "No", "Quizá") +
                Reg("¿Qué es H2O?", "agua", "sal común", "<aire>") + Reg("¿Se puede?", "Sí", "No", "Quizá") +
                Reg("¿Cuál es el descuento?", "%50%x", "y", "z") + Reg("¿Y el precio entero?", "%100%a", "b", "%25%c") +
                Reg("La fiesta de Acción de Gracias se celebra en _____.", "noviembre", "octubre", "diciembre") +
                Reg("¿Qué río pasa por Sevilla?", "El Guadalquivir", "El Ebro", "El Tajo"));
  // Said once, with where the first one is.
  EXPECT_EQ(s.error,
            QStringLiteral("zorval-temario: aviso: %1: 5 preguntas en HTML o Markdown (la primera, en la línea 14) "
                           "se leen como texto sin formato: sin etiquetas, con cada párrafo o <br> como un "
                           "salto de línea.\n")
                .arg(moodle));
}

// Lines ended by CR alone are lines, in GIFT and in Aiken alike.
TEST_F(Formatos, FinesDeLineaSoloCr) {
  Salida s = Importar(Fixtura(QStringLiteral("gift/cr.gift")));
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Reg("¿Qué orgánulo produce la energía?", "La mitocondria", "El núcleo", "El ribosoma") +
                Reg("Grant is _____ in Grant's tomb.", "entombed", "buried", "living"));
  s = Importar(Fixtura(QStringLiteral("aiken/cr.txt")));
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Reg("¿Qué órgano filtra la sangre?", "El riñón", "El páncreas", "El bazo") +
                Reg("¿Qué pigmento es verde?", "La clorofila", "La melanina", "La hemoglobina"));
  // A CR LF cut between two reads is one line end, not two.
  const QByteArray crlf = QByteArray(65535, '/') + "\r\n¿P?{=a ~b ~c}\r\n";
  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=gift"), QStringLiteral("-"),
                     Ruta(QStringLiteral("c.pre"))},
                    crlf);
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("c.pre"))), Reg("¿P?", "a", "b", "c"));
}

// Each character to its byte of the code page, blanks beyond ASCII dropped at the ends of a
// text as anywhere else, a line break counted as the two bytes it takes; a text the code page
// holds only once composed ("e" and U+0301) stored composed.
TEST_F(Formatos, GiftCadaCaracterASuByte) {
  const QByteArray x595(595, 'x');
  const struct {
    QByteArray gift;
    QByteArray registro;  // Windows-1252
  } casos[] = {
      {"\u00a0\u2003\u00bfP\u00a0Q?\u3000{=a\u00a0 ~b ~c}\n", Registro("\xbfP\xa0Q?", "a", "b", "c")},
      {"\xef\xbb\xbf::T\u00edtulo::P{=a ~b ~c}\n", Registro("P", "a", "b", "c")},
      {"\u20ac \u201cx\u201d \u2026 \u0152 \u017e{=\u2122 ~\u00ff ~\u00a1}\n",
       Registro("\x80 \x93x\x94 \x85 \x8c \x9e", "\x99", "\xff", "\xa1")},
      {"Que\u0301? {=n\u0303 ~b ~c}\n", Registro("Qu\xe9?", "\xf1", "b", "c")},
      // Escapes: "\n" a line break, a reserved character itself, any other backslash kept.
      {"a\\nb \\{c\\} \\%d \\\\ e\\\nf{=\\=g ~\\~h ~i\\}}\n",
       Registro("a\r\nb {c} \\%d \\ e\\\r\nf", "=g", "~h", "i}")},
      // Lines of the file kept as line breaks, as Moodle shows them; the blank of a missing word
      // between its two parts.
      {"  Uno\ndos {\n=a\n~b\n~c\n}  tres.\u00a0\n", Registro("Uno\r\ndos _____  tres.", "a", "b", "c")},
      {"P{=" + x595 + "\\n ~b ~c}\n", Registro("P", x595 + "\r\n", "b", "c")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.gift.toStdString());
    const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=gift"), QStringLiteral("-"),
                                    Ruta(QStringLiteral("t.pre"))},
                                   c.gift);
    ASSERT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))), c.registro);
    QFile::remove(Ruta(QStringLiteral("t.pre")));
  }
  // One byte more than a field holds, by a line break that takes two.
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=gift"), QStringLiteral("-"),
                                  Ruta(QStringLiteral("t.pre"))},
                                 "P{=x" + x595 + "\\n ~b ~c}\n");
  EXPECT_EQ(s.estado, 1);
  EXPECT_TRUE(s.error.contains(QStringLiteral("la respuesta «correcta» tiene 598 caracteres")))
      << s.error.toStdString();
}

// Aiken as Moodle's reader takes it; an "ANSWER:" line with no letter ends its question only.
TEST_F(Formatos, AikenComoLoLeeMoodle) {
  const QString moodle = Fixtura(QStringLiteral("aiken/moodle.txt"));
  Salida s = Importar(moodle);
  EXPECT_EQ(s.estado, 1);
  EXPECT_TRUE(
      s.error.startsWith(moodle + QStringLiteral(": línea 19: su línea «ANSWER: 1» no da la letra de una opción\n")))
      << s.error.toStdString();
  EXPECT_EQ(s.error.count(QStringLiteral(": línea ")), 1) << s.error.toStdString();
  s = Importar(moodle, {QStringLiteral("--saltar")});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))), Reg("¿Cuánto es uno más uno?", "dos", "uno", "tres") +
                                                          Reg("¿Qué color tiene el cielo?", "azul", "verde", "rojo") +
                                                          Reg("¿Cuál es un número par?", "dos", "uno", "tres") +
                                                          Reg("¿Qué mes tiene 28 días?", "febrero", "marzo", "abril"));
}

// A file of every kind of question: refused with each line and why; with --saltar, its
// multiple-choice questions of three answers imported and every other one named.
TEST_F(Formatos, GiftDeTodosLosTiposSoloTomaLasDeTresRespuestas) {
  const QString tipos = Fixtura(QStringLiteral("gift/tipos.gift"));
  const QStringList porque = {
      "línea 11: tiene 1 respuesta correcta y 3 falsas; ZORVAL guarda una correcta y dos falsas",
      "línea 13: es de verdadero o falso",
      "línea 15: es de respuesta corta (no tiene respuestas falsas)",
      "línea 17: es numérica",
      "línea 19: es de emparejar",
      "línea 27: es de redacción libre (no tiene respuestas)",
      "línea 29: no tiene respuestas entre llaves: es una descripción, no una pregunta",
      "línea 31: da puntos parciales (%50%)"};
  Salida s = ZorvalTemario({QStringLiteral("importar"), tipos, Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 1);
  QStringList esperadas = {QStringLiteral("zorval-temario: aviso: %1: 1 pregunta en HTML o Markdown (la primera, en la "
                                          "línea 37) se lee como texto sin formato: sin etiquetas, con cada párrafo o "
                                          "<br> como un salto de línea.")
                               .arg(tipos),
                           QStringLiteral("zorval-temario: aviso: %1: se dejan fuera, porque un temario no los "
                                          "guarda: 3 comentarios (retroalimentación).")
                               .arg(tipos)};
  for (const QString& p : porque) esperadas << tipos + QStringLiteral(": ") + p;
  esperadas << QStringLiteral("zorval-temario: no se ha escrito %1: corrija los fallos y vuelva a importar.")
                   .arg(Ruta(QStringLiteral("t.pre")))
            << QStringLiteral("zorval-temario: con --saltar se importan las demás y se dejan fuera, diciéndolo, las "
                              "preguntas que un temario no puede guardar.");
  EXPECT_EQ(s.error.split(u'\n', Qt::SkipEmptyParts), esperadas);
  EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));

  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--saltar"), tipos, Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  for (const QString& p : porque)
    EXPECT_TRUE(
        s.error.contains(QStringLiteral("zorval-temario: aviso: %1: %2: se salta la pregunta: %3.")
                             .arg(tipos, p.section(QStringLiteral(": "), 0, 0), p.section(QStringLiteral(": "), 1))))
        << p.toStdString();
  EXPECT_TRUE(s.error.contains(QStringLiteral("1 pregunta en HTML o Markdown (la primera, en la línea 37)")));
  EXPECT_EQ(s.error.count(u'\n'), porque.size() + 2);
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Reg("¿Qué orgánulo produce la energía de la célula?", "La mitocondria", "El núcleo", "El ribosoma") +
                Reg("La fotosíntesis se hace en el _____ de la célula vegetal.", "cloroplasto", "núcleo", "ribosoma") +
                Reg("¿Qué signo es = y cuál { o }? Responda: uno.", "El igual =", "La llave {", "Los dos puntos :"));
}

// Each refusal with its line, one small file each.
TEST_F(Formatos, CadaRechazoConSuLinea) {
  const QString largo(598, u'x');
  const struct {
    const char* formato;
    QByteArray texto;
    QString mensaje;
  } casos[] = {
      {"gift", "¿P?{=a ~b ~c\n\n¿Q?{=a ~b ~c}\n", "línea 1: abre una llave que no se cierra"},
      {"gift", "¿P? {=a =b ~c}\n", "línea 1: tiene 2 respuestas correctas y 1 falsa"},
      {"gift", "¿P?{ algo =a ~b ~c}\n", "línea 1: tiene texto entre la llave y la primera respuesta"},
      {"gift", "¿P?{=" + largo.toUtf8() + " ~b ~c}\n", "línea 1: la respuesta «correcta» tiene 598 caracteres"},
      {"gift", "¿P Ω?{=a ~b ~c}\n", "línea 1: la pregunta tiene «Ω» (U+03A9), que un temario no puede guardar"},
      {"gift", "::Vacía::{=a ~b ~c}\n", "línea 1: la pregunta está vacía\n"},
      // A byte order mark that does not start its line is a character like any other.
      {"gift", "::T::\xef\xbb\xbf¿P?{=a ~b ~c}\n", "línea 1: la pregunta tiene «» (U+FEFF)"},
      // A wrong answer that takes points off is still a wrong one.
      {"gift", "¿P?{=a ~%-50%b ~c ~%-25%d}\n", "línea 1: tiene 1 respuesta correcta y 3 falsas"},
      // Any kind of question may stand in the middle of its sentence: it is told by its kind.
      {"gift", "Dos más {=dos =2} son cuatro.\n", "línea 1: es de respuesta corta (no tiene respuestas falsas)"},
      {"gift", "Colón llegó en {#1492} a América.\n", "línea 1: es numérica"},
      {"aiken", "¿P?\nA. a\nB. b\nC. c\n\n", "línea 1: no tiene línea «ANSWER:» tras sus opciones"},
      {"aiken", "¿P?\nA. a\nB. b\nC. c\nANSWER: D\n", "línea 1: su respuesta, D, no es ninguna de sus opciones"},
      {"aiken", "¿P?\nA. a\nB. b\nANSWER: A\n", "línea 1: tiene 2 opciones; ZORVAL guarda tres"},
      {"aiken", "¿P?\nA. a\nANSWER: A\n", "línea 1: tiene 1 opción; ZORVAL guarda tres"},
      {"aiken", "¿P?\nA. a\na. b\nC. c\nANSWER: A\n", "línea 1: repite la opción A"},
      // The answer's letter is a place, as Moodle reads it: options must be lettered in order.
      {"aiken", "¿P?\nA. a\nB. b\nD. d\nANSWER: D\n", "línea 1: sus opciones no van por orden (A, B, C)"},
      {"aiken", "¿P?\nB. b\nA. a\nC. c\nANSWER: A\n", "línea 1: sus opciones no van por orden (A, B, C)"},
      {"aiken", "A. a\n", "línea 1: es una opción o una respuesta sin pregunta"},
      {"aiken", "¿P?\nA. a\nB. b\nC. Ω\nANSWER: A\n", "línea 1: la respuesta «falsa dos» tiene «Ω»"},
      {"aiken", "¿P?\nA.\nB. b\nC. c\nANSWER: A\n", "línea 1: la respuesta correcta está vacía\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.left(60).toStdString());
    const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=") + QLatin1String(c.formato),
                                    QStringLiteral("-"), Ruta(QStringLiteral("t.pre"))},
                                   c.texto);
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.error.startsWith(QStringLiteral("-: ") + c.mensaje)) << s.error.toStdString();
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));
  }
}

// Aiken, as Moodle names it (.txt): the right answer where the program keeps it.
TEST_F(Formatos, AikenSeImporta) {
  const Salida s = Importar(Fixtura(QStringLiteral("aiken/tipos.txt")), {QStringLiteral("--saltar")});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_TRUE(s.error.contains(QStringLiteral("línea 13: se salta la pregunta: tiene 4 opciones")))
      << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Registro("\xbfQu\xe9 \xf3rgano filtra la sangre?", "El ri\xf1\xf3n", "El p\xe1ncreas", "El bazo") +
                Registro("\xbfQu\xe9 pigmento da el color verde a las hojas?", "La clorofila", "La melanina",
                         "La hemoglobina"));
}

}  // namespace
