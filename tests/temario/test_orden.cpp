// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "Orden.h"
#include "comun/Banco.h"
#include "temario/EscritorCsv.h"
#include "temario/EscritorGift.h"
#include "temario/Oraculos.h"

namespace {

// ZORVAL_FUENTE has to expand to a string literal, because the compiler joins it to the path that
// follows. The tests read this file and don't write to it; the checking test below counts on its
// ten questions having no problems.
const QString kEjemplo = QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre");

// Adds nothing to its base; TEST_F needs a class with the suite's name, and the folder helpers
// such as Ruta and dir come from the base.
class Orden : public EnCarpetaTemporal {};

// The example syllabus and the sheets LibreOffice Calc wrote come back byte for byte.
TEST_F(Orden, LasIdasYVueltasSonExactas) {
  // One expected value serves both separators and Calc's file, so the three imports must produce
  // the very same bytes.
  const QByteArray ejemplo = Contenido(kEjemplo);
  for (const QString& sep : {QStringLiteral(","), QStringLiteral(";")}) {
    SCOPED_TRACE(sep.toStdString());
    // With no output path the CSV comes out on standard output, which is where the next checks and
    // the import take it from.
    const Salida csv = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--separador=") + sep, kEjemplo});
    ASSERT_EQ(csv.estado, 0) << csv.error.toStdString();
    EXPECT_TRUE(csv.salida.startsWith(QStringLiteral("\"¿Cuál es el río más largo de la península ibérica?\"") + sep +
                                      QStringLiteral("\"El Tajo\"") + sep))
        << csv.salida.left(100).toStdString();
    // Inside a cell the line break is a bare LF, while rows end in CR LF. The syllabus itself
    // holds CR LF there, so the import has to put the CR back or the byte comparison below fails.
    EXPECT_TRUE(csv.salida.contains(QStringLiteral("\"Complete el refrán:\n«Más vale pájaro en mano…»\"")));
    // The "-" makes the import read standard input. No separator is given, so the ";" round also
    // checks that it is recognised. --reemplazar is needed because the second round finds the
    // vuelta.pre of the first and would otherwise end with status 4.
    const Salida imp = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"),
                                      Ruta(QStringLiteral("vuelta.pre")), QStringLiteral("--reemplazar")},
                                     csv.salida.toUtf8());
    ASSERT_EQ(imp.estado, 0) << imp.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("vuelta.pre"))), ejemplo);
  }
  // Calc's own ";" file, saved from the example exported and opened in Calc.
  ASSERT_EQ(ZorvalTemario({QStringLiteral("importar"), Fixtura(QStringLiteral("calc/ejemplo_punto_y_coma.csv")),
                           Ruta(QStringLiteral("calc.pre"))})
                .estado,
            0);
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("calc.pre"))), ejemplo);

  // Calc's comma file of a sheet typed with a header row: header left out, cells intact.
  ASSERT_EQ(ZorvalTemario({QStringLiteral("importar"), Fixtura(QStringLiteral("calc/hoja.csv")),
                           Ruta(QStringLiteral("hoja.pre"))})
                .estado,
            0);
  const QByteArray hoja = Contenido(Ruta(QStringLiteral("hoja.pre")));
  // One record for each row under the header: a header taken as a question would make four.
  ASSERT_EQ(hoja.size(), 3 * LongRegistro);
  // The bytes are Windows-1252, with 0x85 as the ellipsis. The literals are cut after some escapes
  // because a hexadecimal escape swallows every hex digit that follows: "\xed" joined to "a." in
  // one literal would be read as \xeda.
  EXPECT_EQ(hoja.mid(LongRegistro, LongRegistro), Registro("Complete el refr\xe1n:\r\n\xab"
                                                           "A quien madruga\x85\xbb",
                                                           "\x85"
                                                           "Dios le ayuda.",
                                                           "\x85"
                                                           "le sobra el d\xed"
                                                           "a.",
                                                           "Nadie \"madruga\""));
  EXPECT_EQ(hoja.mid(2 * LongRegistro, 600), Campo("\xbf"
                                                   "Qu\xe9 letra s\xf3lo tiene el espa\xf1ol?"));
  // A record is four fields of 600 bytes, so 1800 is where the fourth one, the second wrong
  // answer, begins. 0x80 is the euro sign in Windows-1252, a byte that Latin-1 would not give.
  EXPECT_EQ(hoja.mid(2 * LongRegistro + 1800, 600), Campo("El \x80"
                                                          "uro \xa1no es letra!"));
}

// An existing syllabus, in any letter case, is never replaced unless asked; a failed import
// leaves the old one whole and no temporary file.
TEST_F(Orden, LosArchivosExistentesSeConservanSalvoAlReemplazar) {
  // Registro fills the fields not given with "C", "F1" and "F2", which is why the row
  // "Nueva,C,F1,F2" must later equal Registro("Nueva").
  const QByteArray viejo = Registro("Vieja");
  Escribir(Ruta(QStringLiteral("bio.pre")), viejo);
  Escribir(Ruta(QStringLiteral("nuevo.csv")), "Nueva,C,F1,F2\n");
  // Two cells instead of four: a row the import must refuse with status 1.
  Escribir(Ruta(QStringLiteral("malo.csv")), "Nueva,C\n");

  Salida s =
      ZorvalTemario({QStringLiteral("importar"), Ruta(QStringLiteral("nuevo.csv")), Ruta(QStringLiteral("BIO.pre"))});
  EXPECT_EQ(s.estado, 4);
  // The order named BIO.pre, but the message names bio.pre, the file found on the disk.
  EXPECT_TRUE(s.error.contains(QStringLiteral("bio.pre ya existe; no se ha tocado. Use --reemplazar")))
      << s.error.toStdString();
  // Permission to replace is given here, so what keeps the old syllabus is that the rows are found
  // wrong before it is touched.
  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("malo.csv")),
                     Ruta(QStringLiteral("bio.pre"))});
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("bio.pre"))), viejo);

  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("nuevo.csv")),
                     Ruta(QStringLiteral("BIO.pre"))});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("bio.pre"))), Registro("Nueva"));  // the same file, not a second one
  // The listing of the whole folder would show a BIO.pre written beside bio.pre, or a temporary
  // file left by the failed import.
  EXPECT_EQ(Listado(dir.path()), (QStringList{"bio.pre", "malo.csv", "nuevo.csv"}));

  // Exporting over a file is asked for the same way.
  s = ZorvalTemario({QStringLiteral("exportar"), Ruta(QStringLiteral("bio.pre")), Ruta(QStringLiteral("malo.csv"))});
  EXPECT_EQ(s.estado, 4);
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("malo.csv"))), "Nueva,C\n");
  s = ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("bio.pre")),
                     Ruta(QStringLiteral("malo.csv"))});
  EXPECT_EQ(s.estado, 0);
  // The export quotes every cell, even those that need no quotes, and ends the row in CR LF.
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("malo.csv"))), "\"Nueva\",\"C\",\"F1\",\"F2\"\r\n");
}

// Each field as a spreadsheet reads it back: quoted, inner quotes doubled, the padding gone.
TEST_F(Orden, ExportarEscribeLasCeldasComoLasLeeUnaHoja) {
  // The third record tells padding from text: 300 blanks between two letters must stay, though
  // blanks also fill the end of a field. Its second field takes 595 of the 600 bytes (590 + quote
  // + í + CR LF + quote), so quotes and line breaks are also met close to the field's end.
  Escribir(Ruta(QStringLiteral("t.pre")),
           Registro("Dijo \"s\xed\" y \"\"no\"\"", "a;b, c", "Dos\r\nl\xedneas", "\"") + Registro("P") +
               Registro("a" + QByteArray(300, ' ') + "b", QByteArray(590, 'x') + "\"\xed\r\n\"", "F1\r"));
  const Salida s =
      ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--separador=;"), Ruta(QStringLiteral("t.pre"))});
  EXPECT_EQ(s.estado, 0);
  // Worked through: the two quotes before «no» become four, and the two after it become four plus
  // the closing one, five in all. A cell that is a single quote comes out as four. CR LF turns
  // into LF, but the lone CR after F1 stays as it is.
  EXPECT_EQ(s.salida, QStringLiteral("\"Dijo \"\"sí\"\" y \"\"\"\"no\"\"\"\"\";\"a;b, c\";\"Dos\nlíneas\";\"\"\"\"\r\n"
                                     "\"P\";\"C\";\"F1\";\"F2\"\r\n\"a") +
                          QString(300, u' ') + QStringLiteral("b\";\"") + QString(590, u'x') +
                          QStringLiteral("\"\"í\n\"\"\";\"F1\r\";\"F2\"\r\n"));
}

// A long syllabus is written in parts by several threads at once: the parts come out in order,
// the numbers run on from part to part, and what is told names the right questions, as when
// the questions are written one after another.
TEST_F(Orden, UnTemarioLargoSaleComoPreguntaAPregunta) {
  // 5261 questions. With parts of 1728, they start at questions 1, 1729, 3457 and 5185, and the
  // last part is a short one of 77.
  constexpr int kPreguntas = 3 * 1728 + 77;  // more than three of the threads' parts
  QByteArray t;
  for (int k = 1; k <= kPreguntas; ++k) {
    // The braces mean something in GIFT, so each question needs escaping. The inner parentheses
    // are needed too: without them the first + would have two plain literals, which cannot be
    // added.
    QByteArray e = "\xbf" + ("Pregunta " + QByteArray::number(k)) + " de las que {valen}?";
    if (k == 3457) e += '\t';  // a byte the program does not write, at the start of a part
    // Questions 2000 and 4000 get an empty second wrong answer. They fall in the second and third
    // parts, so the count of two and the "first" one told below have to be put together from
    // different parts.
    t += Registro(e, "La correcta, " + QByteArray::number(k), "Una \xab" + QByteArray("falsa\xbb"),
                  k == 2000 || k == 4000 ? "" : "F2");
  }
  Escribir(Ruta(QStringLiteral("Largo.pre")), t);
  QByteArray gift = Gift::Categoria(QStringLiteral("Largo"));
  // The expected text is made in this one thread, a record at a time. Here k counts from 0 because
  // it gives the record's offset, so the question's number is k + 1.
  for (int k = 0; k < kPreguntas; ++k)
    Gift::RegistroAGift(gift, QByteArrayView(t).sliced(k * LongRegistro, LongRegistro), k + 1, QStringLiteral("Largo"),
                        4);
  const Salida g =
      ZorvalTemario({QStringLiteral("exportar"), QStringLiteral("--formato=gift"), Ruta(QStringLiteral("Largo.pre"))});
  EXPECT_EQ(g.estado, 0);
  // Compared inside EXPECT_TRUE, so that a failure prints a short message and not both texts,
  // which are thousands of questions long.
  EXPECT_TRUE(g.salida == QString::fromUtf8(gift)) << "GIFT distinto";
  EXPECT_TRUE(
      g.error.contains(QStringLiteral("2 preguntas tienen una respuesta falsa vacía (la primera, la pregunta 2000)")))
      << qPrintable(g.error);
  EXPECT_TRUE(g.error.contains(QStringLiteral("tiene cosas que ZORVAL no escribe"))) << qPrintable(g.error);

  // A stray tail after the parts: left out.
  Escribir(Ruta(QStringLiteral("Largo.pre")), t + "cola");
  // The export still ends with 0 when loose bytes are left out, whereas comprobar gives 1 for a
  // tail like this one. The file is compared with the CSV of t, which does not have the four bytes
  // of "cola".
  const Salida c =
      ZorvalTemario({QStringLiteral("exportar"), Ruta(QStringLiteral("Largo.pre")), Ruta(QStringLiteral("largo.csv"))});
  EXPECT_EQ(c.estado, 0);
  EXPECT_EQ(c.salida,
            QStringLiteral("%1 preguntas exportadas a %2.\n").arg(kPreguntas).arg(Ruta(QStringLiteral("largo.csv"))));
  EXPECT_TRUE(Contenido(Ruta(QStringLiteral("largo.csv"))) == Temario::ACsv(t)) << "CSV distinto";
}

// A disk that fills during the write: the message, and nothing left on it.
TEST_F(Orden, UnDiscoLlenoNoDejaNadaAMedias) {
  // Mounting needs root, which -r gives inside a user namespace. Some systems do not let ordinary
  // users make one, so it is tried first with a command that does nothing.
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin espacios de nombres de usuario";
  QByteArray csv;
  // Forty records of 2400 bytes are 96000 bytes, more than the 65536 of the 64k disk. The CSV is
  // only 400 bytes and stays outside that disk, so it is the syllabus that fills it.
  for (int k = 0; k < 40; ++k) csv += "P,C,F1,F2\n";
  Escribir(Ruta(QStringLiteral("grande.csv")), csv);
  QDir().mkdir(Ruta(QStringLiteral("disco")));
  // The tool's status is kept in e because ls would overwrite it. With -A, ls also shows hidden
  // names, so a temporary file left behind would appear in the output. --sin-limite lets forty
  // questions go into one syllabus.
  const QString orden = QStringLiteral(
      "mount -t tmpfs -o size=64k tmpfs \"$1\" && \"$2\" importar --sin-limite \"$3\" \"$1/t.pre\"; e=$?; "
      "ls -A \"$1\"; exit $e");
  // The last argument puts unshare in the place of the tool, so the list holds unshare's own
  // arguments. The second "sh" becomes $0 of the script; the folder, the tool and the CSV follow
  // as $1, $2 and $3. The mount goes away with the namespace.
  const Salida s =
      ZorvalTemario({QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), orden, QStringLiteral("sh"),
                     Ruta(QStringLiteral("disco")), QStringLiteral(ZORVAL_TEMARIO), Ruta(QStringLiteral("grande.csv"))},
                    {}, QStringLiteral("unshare"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("Disco lleno. No se ha escrito nada."))) << s.error.toStdString();
  EXPECT_EQ(s.salida, QString());  // the folder is empty
}

// A table of wrong orders, each run as a process of its own. Status 2 is a mistake in the command
// line and 3 a file or folder that cannot be used. The cases with 2 name files that do not exist,
// so the arguments have to be checked before any file is opened: the other way round they would
// give 3.
TEST_F(Orden, ErroresDeLaLineaDeOrdenesYArchivosQueFaltan) {
  // With commas the cells are "a;b;c;d", "e", "f" and "g"; with semicolons they are "a", "b", "c"
  // and "d,e,f,g". Both make a valid row of four.
  Escribir(Ruta(QStringLiteral("ambiguo.csv")), "a;b;c;d,e,f,g\n");
  const struct {
    QStringList args;
    int estado;
    QString mensaje;
  } casos[] = {
      {{}, 2, "falta la orden"},
      {{"borrar", "x.pre"}, 2, "orden desconocida: borrar"},
      {{"exportar", "--separador=|", "x.pre"}, 2, "el separador ha de ser «,» o «;», no «|»"},
      {{"exportar", "--todo", "x.pre"}, 2, "opción desconocida: --todo"},
      // Each order takes only its own options: another order's is a mistake, not ignored.
      {{"exportar", "--dividir", "--saltar", "--aunque-este-abierto", "x.pre"}, 2, "exportar no admite --dividir."},
      {{"listar", "--reemplazar"}, 2, "listar no admite --reemplazar."},
      {{"comprobar", "--separador=;", "x.pre"}, 2, "comprobar no admite --separador."},
      {{"--sin-límite", "exportar", "x.pre"}, 2, "exportar no admite --sin-límite."},
      {{"exportar", "--reemplazar=si", "x.pre"}, 2, "--reemplazar no lleva valor."},
      {{"importar", "--sin-cabecera", "--cabecera", "x.csv", "x.pre"},
       2,
       "--cabecera y --sin-cabecera se contradicen."},
      {{"exportar", "x.pre", "--formato"}, 2, "falta el valor de --formato."},
      {{"importar", "x.csv"}, 2, "importar necesita ENTRADA.csv y TEMARIO.pre"},
      {{"importar", "x.csv", "x.txt"}, 2, "el temario ha de llamarse NOMBRE.pre"},
      {{"importar", "no-existe.csv", "x.pre"}, 3, "no se ha podido leer no-existe.csv: No se ha encontrado el archivo"},
      {{"exportar", "no-existe.pre"}, 3, "no se ha podido leer no-existe.pre"},
      {{"importar", "ambiguo.csv", "no-hay-carpeta/x.pre"},
       3,
       "no se ha podido escribir no-hay-carpeta/x.pre: No se ha encontrado el archivo. No se ha escrito nada."},
      {{"listar", "no-hay-carpeta"}, 3, "no se puede leer la carpeta no-hay-carpeta"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QStringList args;
    // An argument with a dot, or one that starts with "no-", is taken for a path and moved into
    // the test's folder; orders and options pass unchanged. A new case whose option has a dot in
    // it would be changed by this too.
    for (const QString& a : c.args)
      args << (a.contains(QLatin1Char('.')) || a.startsWith(QStringLiteral("no-")) ? Ruta(a) : a);
    const Salida s = ZorvalTemario(args);
    EXPECT_EQ(s.estado, c.estado);
    // The messages quote the path as it was given, so "no-" in the expected text is replaced by
    // the full path before searching. An expected message that has "no-" for another reason would
    // stop matching.
    EXPECT_TRUE(
        s.error.contains(QString(c.mensaje).replace(QStringLiteral("no-"), dir.path() + QStringLiteral("/no-"))))
        << s.error.toStdString();
  }
  // A first row that splits four ways with either separator: the one given decides.
  ASSERT_EQ(ZorvalTemario({"importar", Ruta("ambiguo.csv"), Ruta("coma.pre")}).estado, 0);
  // Also the form with the value as a separate argument, where the table above uses
  // "--separador=".
  ASSERT_EQ(ZorvalTemario({"importar", "--separador", ";", Ruta("ambiguo.csv"), Ruta("punto.pre")}).estado, 0);
  // The eighth character is the first blank of the padding, so the cell ends exactly there. With
  // no separator given, the comma wins the tie.
  EXPECT_EQ(Contenido(Ruta("coma.pre")).left(8), "a;b;c;d ");
  EXPECT_EQ(Contenido(Ruta("punto.pre")).mid(1800, 8), "d,e,f,g ");

  const Salida ayuda = ZorvalTemario({QStringLiteral("--ayuda")});
  EXPECT_EQ(ayuda.estado, 0);
  for (const char* parte :
       {"exportar TEMARIO.pre [SALIDA.csv]", "importar ENTRADA.csv TEMARIO.pre", "comprobar TEMARIO.pre...",
        "listar [CARPETA]", "Estado de salida:", "4  el archivo de destino"})
    EXPECT_TRUE(ayuda.salida.contains(QString::fromUtf8(parte))) << parte;
}

// What the program would not have written, with the question and field it is in.
TEST_F(Orden, ComprobarDiceLoQueElProgramaNoHabriaEscrito) {
  const struct {
    QByteArray bytes;
    // 1 as soon as there is a problem. An empty syllabus and one of eleven questions are remarked
    // on but stay at 0, and those remarks are not counted in the summary.
    int estado;
    // The whole output, in order, with the summary last. Problems are counted by line, not by
    // byte: the two stray bytes in "Una\nDos\r\nTres\r" make one problem, and the CR LF between
    // them none. Positions count from 1, so the LF after "Una" is at 4 and a NUL after 569 letters
    // at 570.
    QStringList lineas;  // after "NAME: "
  } casos[] = {
      {Contenido(kEjemplo), 0, {"10 preguntas, bien."}},
      {{}, 0, {"no tiene ninguna pregunta", "0 preguntas, bien."}},
      {Registro("P").repeated(11),
       0,
       {"tiene 11 preguntas: ZORVAL las pregunta todas, pero no deja añadir más", "11 preguntas, bien."}},
      {Registro("P") + QByteArray(100, 'x'),
       1,
       {"tras la última pregunta completa quedan 100 bytes sueltos; ZORVAL no los lee y escribe encima la próxima "
        "pregunta que se añada",
        "1 pregunta, con 1 problema."}},
      {Registro("P") + Registro("P", "C", "F1", QByteArray("abc\0d\0", 6)),
       1,
       {"pregunta 2, falsa dos: 2 bytes de control que ZORVAL no escribe (el primero, 0x00, NUL, en la posición 4)",
        "2 preguntas, con 1 problema."}},
      {Registro("Una\nDos\r\nTres\r", "C\x1b", "F1\x81"),
       1,
       {"pregunta 1, enunciado: 2 bytes de control que ZORVAL no escribe (el primero, 0x0a, salto de línea suelto, "
        "en la posición 4)",
        "pregunta 1, correcta: 1 byte de control que ZORVAL no escribe (el primero, 0x1b, carácter de control, en la "
        "posición 2)",
        "pregunta 1, falsa uno: 1 byte de control que ZORVAL no escribe (el primero, 0x81, carácter de control, en la "
        "posición 3)",
        "1 pregunta, con 3 problemas."}},
      {Registro(" \r\n ", "   ") + QByteArray(1800, 'x') + Campo(""),
       1,
       {"pregunta 1, enunciado: la pregunta está vacía", "pregunta 1, correcta: la respuesta correcta está vacía",
        "pregunta 2, enunciado: tiene 600 caracteres; ZORVAL escribe como mucho 597",
        "pregunta 2, correcta: tiene 600 caracteres; ZORVAL escribe como mucho 597",
        "pregunta 2, falsa uno: tiene 600 caracteres; ZORVAL escribe como mucho 597", "2 preguntas, con 5 problemas."}},
      // Where the walk over a field changes step: the last bytes, past a long run of blanks,
      // a CR LF cut by the end of a field.
      {Campo(QByteArray(569, 'a') + QByteArray("\0", 1) + QByteArray(19, 'b') + QByteArray("\0", 1) + "cc") +
           Campo("C" + QByteArray(400, ' ') + "\x01") + QByteArray(599, 'x') + "\r" + Campo("\nF2"),
       1,
       {"pregunta 1, enunciado: 2 bytes de control que ZORVAL no escribe (el primero, 0x00, NUL, en la posición 570)",
        "pregunta 1, correcta: 1 byte de control que ZORVAL no escribe (el primero, 0x01, carácter de control, en la "
        "posición 402)",
        "pregunta 1, falsa uno: 1 byte de control que ZORVAL no escribe (el primero, 0x0d, retorno de carro suelto, "
        "en la posición 600)",
        "pregunta 1, falsa uno: tiene 600 caracteres; ZORVAL escribe como mucho 597",
        "pregunta 1, falsa dos: 1 byte de control que ZORVAL no escribe (el primero, 0x0a, salto de línea suelto, "
        "en la posición 1)",
        "1 pregunta, con 5 problemas."}},
  };
  const QString t = Ruta(QStringLiteral("t.pre"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lineas.last().toStdString());
    Escribir(t, c.bytes);
    const Salida s = ZorvalTemario({QStringLiteral("comprobar"), t});
    EXPECT_EQ(s.estado, c.estado);
    QStringList esperadas;
    for (const QString& l : c.lineas) esperadas << t + QStringLiteral(": ") + l;
    // Compared as a complete list, so a missing line, an extra one or a change of order fails, not
    // just a wrong text.
    EXPECT_EQ(s.salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts), esperadas);
  }
  // Several files: each told; one that cannot be read does not stop the others, and its
  // status stands above a later file's problems.
  Escribir(t, Registro("P"));
  Escribir(Ruta(QStringLiteral("mal.pre")), Registro(""));
  // The second name is the t.pre written above, in other letter case: it is found, and told under
  // the name as it was typed.
  const Salida s = ZorvalTemario({QStringLiteral("comprobar"), Ruta(QStringLiteral("falta.pre")),
                                  Ruta(QStringLiteral("T.PRE")), Ruta(QStringLiteral("mal.pre"))});
  // The missing file gives 3 and the empty question in mal.pre would give 1; the higher one stays
  // although it came first.
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("falta.pre: No se ha encontrado el archivo")));
  EXPECT_EQ(s.salida, Ruta(QStringLiteral("T.PRE")) + QStringLiteral(": 1 pregunta, bien.\n") +
                          Ruta(QStringLiteral("mal.pre")) +
                          QStringLiteral(": pregunta 1, enunciado: la pregunta está vacía\n") +
                          Ruta(QStringLiteral("mal.pre")) + QStringLiteral(": 1 pregunta, con 1 problema.\n"));
}

// The folder as the chooser shows it; by default the folder the tool itself is in.
TEST_F(Orden, ListarMuestraElOrdenDelSelectorConCuentas) {
  Escribir(Ruta(QStringLiteral("b.pre")), Registro("P"));
  Escribir(Ruta(QStringLiteral("A.PRE")), {});
  // Sorted by bytes, Á would come after every unaccented letter; the list expected below has it
  // between A and b. The three bytes at the end are told apart and do not add a question.
  Escribir(Ruta(QStringLiteral("Árbol.pre")), Registro("P").repeated(3) + "xyz");
  Escribir(Ruta(QStringLiteral("lleno.Pre")), Registro("P").repeated(10));
  // This file and the next two must not be listed: a hidden name, another extension, and a name
  // that is nothing but the extension.
  Escribir(Ruta(QStringLiteral(".oculto.pre")), Registro("P"));
  Escribir(Ruta(QStringLiteral("notas.txt")), "P");
  Escribir(Ruta(QStringLiteral(".pre")), Registro("P"));
  // A copy of the tool inside the test's folder, so that "the folder the tool itself is in" is
  // this one and the second run must give the same list.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVAL_TEMARIO), Ruta(QStringLiteral("zorval-temario"))));
  QFile(Ruta(QStringLiteral("zorval-temario"))).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  // The names are padded to the longest, nine characters, and the counts are aligned on the right.
  // The width goes by characters: Á takes two bytes in UTF-8 but one column here.
  const QString esperado = QStringLiteral("A.PRE       0 preguntas\n"
                                          "Árbol.pre   3 preguntas, y 3 bytes sueltos al final\n"
                                          "b.pre       1 pregunta\n"
                                          "lleno.Pre  10 preguntas, lleno\n");
  Salida s = ZorvalTemario({QStringLiteral("listar"), dir.path()});
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.salida, esperado);
  s = ZorvalTemario({QStringLiteral("listar")}, {}, Ruta(QStringLiteral("zorval-temario")));
  EXPECT_EQ(s.salida, esperado);

  // An empty folder is no error: it gives a message and status 0, unlike a folder that cannot be
  // read, which gives 3.
  QTemporaryDir vacia;
  s = ZorvalTemario({QStringLiteral("listar"), vacia.path()});
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.salida, QStringLiteral("No hay temarios en %1.\n").arg(vacia.path()));
}

}  // namespace
