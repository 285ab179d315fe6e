// The learning platform's formats: GIFT both ways, Aiken in; what a syllabus cannot hold is
// refused with its line and why, or skipped with a word.
#include <QTemporaryDir>

#include "Orden.h"
#include "comun/Banco.h"
#include "temario/LectorGift.h"

namespace {

class Formatos : public EnCarpetaTemporal {};

// A syllabus to GIFT and back, byte for byte: reserved characters escaped, line breaks kept.
TEST_F(Formatos, GiftIdaYVueltaExacta) {
  const QByteArray raro = Registro("\xbf" "a{b}c ~ d = e # f : g \\ h?\r\nDos l\xedneas\r\n", "=uno", "~dos", "//tres") +
                          Registro("::T\xedtulo:: [html]", "a->b", "%50%", "");
  for (const QByteArray& temario : {Contenido(QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre")), raro}) {
    Escribir(Ruta(QStringLiteral("t.pre")), temario);
    const Salida gift = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=gift"), Ruta(QStringLiteral("t.pre")),
                                       Ruta(QStringLiteral("t.gift")), QStringLiteral("--reemplazar")});
    ASSERT_EQ(gift.estado, 0) << gift.error.toStdString();
    const Salida vuelta = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("t.gift")),
                                         Ruta(QStringLiteral("v.pre"))});
    ASSERT_EQ(vuelta.estado, 0) << vuelta.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("v.pre"))), temario);
  }
  const QByteArray primera = "::Pregunta 1::¿a\\{b\\}c \\~ d \\= e \\# f \\: g \\\\ h?\\nDos líneas\\n {\n=\\=uno\n~\\~dos\n~//tres\n}\n\n"
                            "::Pregunta 2::\\:\\:Título\\:\\: [html] {\n=a->b\n~\\%50%\n~\n}\n\n";
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.gift"))), primera);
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
      "línea 25: es de palabra que falta (hay texto tras las respuestas), y ZORVAL pone la pregunta entera antes de "
      "sus respuestas",
      "línea 27: es de redacción libre (no tiene respuestas)",
      "línea 29: no tiene respuestas entre llaves: es una descripción, no una pregunta",
      "línea 31: da puntos parciales (%50%)"};
  Salida s = ZorvalTemario({QStringLiteral("importar"), tipos, Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 1);
  QStringList esperadas;
  for (const QString& p : porque) esperadas << tipos + QStringLiteral(": ") + p;
  esperadas << QStringLiteral("zorval-temario: no se ha escrito %1: corrija los fallos y vuelva a importar.").arg(Ruta(QStringLiteral("t.pre")));
  EXPECT_EQ(s.error.split(u'\n', Qt::SkipEmptyParts), esperadas);
  EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));

  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--saltar"), tipos, Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  for (const QString& p : porque)
    EXPECT_TRUE(s.error.contains(QStringLiteral("zorval-temario: aviso: %1: %2: se salta la pregunta: %3.")
                                     .arg(tipos, p.section(QStringLiteral(": "), 0, 0), p.section(QStringLiteral(": "), 1))))
        << p.toStdString();
  EXPECT_EQ(s.error.count(u'\n'), porque.size());
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Registro("\xbfQu\xe9 org\xe1nulo produce la energ\xed" "a de la c\xe9lula?", "La mitocondria", "El n\xfa" "cleo",
                     "El ribosoma") +
                Registro("\xbfQu\xe9 signo es = y cu\xe1l { o }?\r\nResponda: uno.", "El igual =", "La llave {",
                         "Los dos puntos :"));
}

// Each refusal with its line, one small file each.
TEST_F(Formatos, CadaRechazoConSuLinea) {
  const QString largo(598, u'x');
  const struct {
    const char* formato;
    QByteArray texto;
    QString mensaje;
  } casos[] = {
      {"gift", "// nada\n\n::Sin cerrar ¿P?{=a ~b ~c}\n", "línea 3: abre un título con «::» que no se cierra"},
      {"gift", "¿P?{=a ~b ~c\n\n¿Q?{=a ~b ~c}\n", "línea 1: abre una llave que no se cierra"},
      {"gift", "¿P? {=a =b ~c}\n", "línea 1: tiene 2 respuestas correctas y 1 falsa"},
      {"gift", "¿P?{ algo =a ~b ~c}\n", "línea 1: tiene texto entre la llave y la primera respuesta"},
      {"gift", "¿P?{=" + largo.toUtf8() + " ~b ~c}\n", "línea 1: la respuesta «correcta» tiene 598 caracteres"},
      {"gift", "¿P Ω?{=a ~b ~c}\n", "línea 1: la pregunta tiene «Ω» (U+03A9), que un temario no puede guardar"},
      {"aiken", "¿P?\nA. a\nB. b\nC. c\n\n", "línea 1: no tiene línea «ANSWER:» tras sus opciones"},
      {"aiken", "¿P?\nA. a\nB. b\nC. c\nANSWER: D\n", "línea 1: su respuesta, D, no es ninguna de sus opciones"},
      {"aiken", "¿P?\nA. a\nB. b\nANSWER: A\n", "línea 1: tiene 2 opciones; ZORVAL guarda tres"},
      {"aiken", "¿P?\nA. a\nA. b\nC. c\nANSWER: A\n", "línea 1: repite la opción A"},
      {"aiken", "A. a\n", "línea 1: es una opción o una respuesta sin pregunta"},
      {"aiken", "¿P?\nA. a\nB. b\nC. Ω\nANSWER: A\n", "línea 1: la respuesta «falsa dos» tiene «Ω»"},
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
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--saltar"), Fixtura(QStringLiteral("aiken/tipos.txt")),
                                  Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_TRUE(s.error.contains(QStringLiteral("línea 13: se salta la pregunta: tiene 4 opciones"))) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Registro("\xbfQu\xe9 \xf3rgano filtra la sangre?", "El ri\xf1\xf3n", "El p\xe1ncreas", "El bazo") +
                Registro("\xbfQu\xe9 pigmento da el color verde a las hojas?", "La clorofila", "La melanina",
                         "La hemoglobina"));
}

}  // namespace
