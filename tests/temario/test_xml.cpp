// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML both ways: a bank as Moodle exports it read question by question, a syllabus
// written for Moodle and read back the same, the files that are refused whole, and the banks
// of several categories made several syllabi.
#include <QDir>
#include <QFile>

#include "Orden.h"
#include "formato/Windows1252.h"

namespace {

class Xml : public EnCarpetaTemporal {
 protected:
  Salida Importar(const QStringList& antes, const QString& entrada, const QString& destino = QStringLiteral("t.pre")) {
    return ZorvalTemario(QStringList{QStringLiteral("importar")} + antes + QStringList{entrada, Ruta(destino)});
  }
};

// A record from texts in UTF-8, a line break as "\n".
QByteArray Reg(const char* e, const char* c, const char* f1, const char* f2) {
  QByteArray r;
  for (const char* t : {e, c, f1, f2})
    r += Campo(Windows1252::Codificar(QString::fromUtf8(t).replace(u'\n', QStringLiteral("\r\n"))));
  return r;
}

// The bank of the fixture, written from Moodle's description of its format: each question's
// fate, by the line of its <question>.
TEST_F(Xml, CadaPreguntaConSuSuerte) {
  const QString banco = Fixtura(QStringLiteral("xml/banco.xml"));
  const struct {
    int linea;
    const char* porque;  // empty: imported
  } casos[] = {
      {13, ""},  // HTML with CDATA and entities, feedback and tags dropped
      {64, "tiene 1 respuesta correcta y 3 falsas; ZORVAL guarda una correcta y dos falsas"},
      {79, ""},  // an image, a penalty and a hint dropped
      {96, "es de varias respuestas (<single>false</single>: se marca más de una)"},
      {115, "es de verdadero o falso"},
      {127, ""},  // plain text over two lines
      {140, "da puntos parciales (una respuesta vale 33.33333 %)"},
      {153, "es de respuesta corta"},
      {163, ""},  // Markdown
  };
  Salida s = Importar({}, banco);
  EXPECT_EQ(s.estado, 1);
  EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));
  s = Importar({QStringLiteral("--saltar")}, banco);
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  for (const auto& c : casos) {
    const QString salto = QStringLiteral("%1: línea %2: se salta la pregunta: ").arg(banco).arg(c.linea);
    if (*c.porque) EXPECT_TRUE(s.error.contains(salto + QString::fromUtf8(c.porque) + u'.')) << c.linea;
    else EXPECT_FALSE(s.error.contains(salto)) << c.linea;
  }
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))),
            Reg("¿En qué año tomaron Granada los Reyes Católicos?", "1492", "1512", "1469 & después") +
                Reg("¿Qué río pasa por Zaragoza?", "El Ebro", "El Tajo", "El Duero") +
                Reg("¿Cuál es la fórmula del agua?\nEscriba la que use el libro.", "H2O <agua>", "CO2", "NaCl") +
                Reg("¿Qué gas es noble?", "Argón", "Hidrógeno", "Oxígeno"));
  // What a syllabus does not keep, each said once with its count.
  for (const QString& nota :
       {QStringLiteral("3 preguntas en HTML o Markdown (la primera, en la línea 13) se leen como texto sin formato"),
        QStringLiteral("1 pregunta tiene respuestas falsas que restan puntos (la primera, en la línea 79): se "
                       "importan como falsas"),
        QStringLiteral("se dejan fuera, porque un temario no los guarda: 1 imagen, 3 comentarios "
                       "(retroalimentación), 1 pista y 2 etiquetas.")}) {
    EXPECT_EQ(s.error.count(nota), 1) << nota.toStdString();
  }
}

// Every exported case back to the same syllabus, and what Moodle needs in the bank it imports.
TEST_F(Xml, IdaYVueltaExacta) {
  const QByteArray casos[] = {
      Registro("a & b < c > d ]]> e \"f\" 'g'", "<b>uno</b>", "&amp;", "]]>"),
      Registro("\xbf"
               "Dos l\xedneas?\r\nS\xed\r\n\r\nTres",
               "\x80 \x85 \x9c", "[html]x", "%50%"),
      Registro("{=a ~b} :: # \\ $CATEGORY", "=uno", "~dos", "//tres"),
      Registro("P", "a", "", "c"),
  };
  QByteArray temario;
  for (const QByteArray& c : casos) temario += c;
  for (const QByteArray& t :
       {Contenido(QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre")), temario}) {
    Escribir(Ruta(QStringLiteral("Mi temario.pre")), t);
    const Salida xml = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=xml"),
                                      Ruta(QStringLiteral("Mi temario.pre")), Ruta(QStringLiteral("t.xml")),
                                      QStringLiteral("--reemplazar")});
    ASSERT_EQ(xml.estado, 0) << xml.error.toStdString();
    const Salida vuelta = Importar({QStringLiteral("--reemplazar"), QStringLiteral("--sin-limite")},
                                   Ruta(QStringLiteral("t.xml")), QStringLiteral("v.pre"));
    ASSERT_EQ(vuelta.estado, 0) << vuelta.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("v.pre"))), t);
  }
  const QString xml = QString::fromUtf8(Contenido(Ruta(QStringLiteral("t.xml"))));
  EXPECT_TRUE(
      xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n  <question "
                                    "type=\"category\">\n    <category>\n      <text>$course$/top/Mi temario</text>")))
      << xml.left(200).toStdString();
  EXPECT_TRUE(xml.endsWith(QStringLiteral("</question>\n</quiz>\n")));
  EXPECT_EQ(xml.count(QStringLiteral("<question type=\"multichoice\">")), 4);
  EXPECT_EQ(xml.count(QStringLiteral("<single>true</single>")), 4);
  EXPECT_EQ(xml.count(QStringLiteral("<shuffleanswers>true</shuffleanswers>")), 4);
  EXPECT_EQ(xml.count(QStringLiteral("<answer fraction=\"100\" format=\"plain_text\">")), 4);
  EXPECT_EQ(xml.count(QStringLiteral("<answer fraction=\"0\" format=\"plain_text\">")), 8);
  EXPECT_EQ(xml.count(QStringLiteral("format=\"")), xml.count(QStringLiteral("format=\"plain_text\"")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<name>\n      <text>Mi temario 1: a &amp; b &lt; c &gt; d ]]&gt; e")));
  // Texts in CDATA, as Moodle writes them; a "]]>" in two sections.
  EXPECT_TRUE(xml.contains(QStringLiteral("<text><![CDATA[¿Dos líneas?\nSí\n\nTres]]></text>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<text><![CDATA[<b>uno</b>]]></text>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<text><![CDATA[]]]]><![CDATA[>]]></text>")));
}

// A file that is no bank Moodle writes is refused whole, with its line, and nothing written;
// --saltar does not pass over it.
TEST_F(Xml, ArchivosRotosYHostilesSeRechazanEnteros) {
  const QByteArray pregunta =
      "<question type=\"multichoice\"><questiontext><text>P</text></questiontext><answer "
      "fraction=\"100\"><text>a</text></answer><answer><text>b</text></answer><answer><text>c</text></answer>"
      "</question>\n";
  const struct {
    QByteArray texto;
    QString mensaje;
  } casos[] = {
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n<quiz>" +
           QByteArray(pregunta).replace("<text>P<", "<text>&c;<") + "</quiz>\n",
       "línea 2: tiene una declaración <!DOCTYPE>"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE quiz SYSTEM \"file:///etc/passwd\">\n<quiz>" + pregunta + "</quiz>\n",
       "línea 2: tiene una declaración <!DOCTYPE>"},
      {"<?xml version=\"1.0\"?>\n<quiz>\n" + pregunta + "<question><text>&nbsp;</text></question></quiz>\n",
       "línea 4: no es XML bien formado"},
      {"<quiz>\n" + pregunta + "<question type=\"multichoice\">\n<questiontext></question>\n</quiz>\n",
       "línea 4: no es XML bien formado"},
      {"<quiz>\n" + pregunta + pregunta, "línea 4: el archivo acaba antes de cerrar <quiz>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<quiz>" + pregunta + "</quiz>\n",
       "línea 1: está en ISO-8859-1; se lee en UTF-8"},
      {"<quiz>\n" + pregunta + "\n" + QByteArray(pregunta).replace("<text>b<", "<text>\xe9<") + "</quiz>\n",
       "línea 4: no es texto UTF-8 (el byte 0xe9)"},
      {"<?xml version=\"1.0\"?>\n<html><quiz>" + pregunta + "</quiz></html>\n",
       "línea 2: no es un banco de preguntas de Moodle: empieza por <html>"},
      {QByteArray("\xff\xfe<\0q\0u\0i\0z\0>\0", 14), "está en UTF-16, que no se lee: guárdelo en UTF-8"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.left(80).toStdString());
    const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--formato=xml"),
                                    QStringLiteral("--saltar"), QStringLiteral("-"), Ruta(QStringLiteral("t.pre"))},
                                   c.texto);
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.error.startsWith(QStringLiteral("-: ") + c.mensaje)) << s.error.toStdString();
    EXPECT_FALSE(s.error.contains(QStringLiteral("--saltar"))) << s.error.toStdString();
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));
  }
}

// A bank of several categories, in XML and in GIFT: a syllabus for each, after its last part;
// what is in no category goes to TEMARIO.pre; --dividir splits each on its own.
TEST_F(Xml, UnTemarioPorCategoria) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n", gift;
  const auto pregunta = [&](int n, const char* categoria) {
    if (categoria) {
      xml += QByteArray("<question type=\"category\"><category><text>$course$/top/") + categoria +
             "</text></category></question>\n";
      gift += QByteArray("$CATEGORY: $course$/top/") + categoria + "\n\n";
    }
    const QByteArray p = "P" + QByteArray::number(n);
    xml += "<question type=\"multichoice\"><questiontext format=\"plain_text\"><text>" + p +
           "</text></questiontext><answer fraction=\"100\"><text>a</text></answer><answer "
           "fraction=\"0\"><text>b</text></answer><answer fraction=\"0\"><text>c</text></answer></question>\n";
    gift += p + "{=a ~b ~c}\n\n";
  };
  pregunta(0, nullptr);
  for (int n = 1; n <= 11; ++n) pregunta(n, n == 1 ? "Ciencias/Física" : nullptr);
  pregunta(12, "Historia");
  pregunta(13, "Ciencias/física");  // the same syllabus as before: names are not told apart by case
  xml += "</quiz>\n";
  const auto registros = [](std::initializer_list<int> numeros) {
    QByteArray r;
    for (const int n : numeros) r += Registro("P" + QByteArray::number(n), "a", "b", "c");
    return r;
  };
  for (const auto& [nombre, texto] : {std::pair{"b.xml", xml}, std::pair{"b.gift", gift}}) {
    SCOPED_TRACE(nombre);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    Escribir(Ruta(QString::fromLatin1(nombre)), texto);
    Salida s = Importar({QStringLiteral("--por-categoria")}, Ruta(QString::fromLatin1(nombre)));
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.error.contains(QStringLiteral("la categoría «Física» tiene 12 preguntas"))) << s.error.toStdString();
    s = Importar({QStringLiteral("--por-categoria"), QStringLiteral("--dividir")}, Ruta(QString::fromLatin1(nombre)));
    ASSERT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("t A.pre"))), registros({0}));
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("Física A.pre"))), registros({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("Física B.pre"))), registros({11, 13}));
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("Historia A.pre"))), registros({12}));
    EXPECT_EQ(Listado(dir.path()).size(), 5);
  }
  const Salida csv = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--por-categoria"), QStringLiteral("-"),
                                    Ruta(QStringLiteral("t.pre"))},
                                   "P,a,b,c\n");
  EXPECT_EQ(csv.estado, 2);
}

}  // namespace
