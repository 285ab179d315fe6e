// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTemporaryDir>

#include "Orden.h"
#include "formato/Carpeta.h"
#include "comun/Banco.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCsv.h"
#include "temario/LectorCsv.h"
#include "temario/Oraculos.h"

namespace {

// What spreadsheets and editors write: every form reads as the same two questions.
TEST(Importar, SeparadoresFinesDeLineaMarcaYCabeceraSeLeenIgual) {
  // The expected bytes are in the code page the syllabus uses, while the cases below are UTF-8
  // source text: "é" must come out as the single byte 0xe9. Whatever ends a line inside a quoted
  // field (LF, CR or CR LF) must be stored as CR LF, and a doubled quote as one, so `"""c"""`
  // becomes `"c"` with its quotes.
  const QByteArray esperado = Registro("\xbf"
                                       "Qu\xe9?",
                                       "S\xed", "No", "Quiz\xe1s") +
                              Registro("Dos\r\nl\xed"
                                       "neas",
                                       "a, b", "\"c\"", "d;e");
  const struct {
    const char* nombre;
    QByteArray csv;
    // Zero leaves the separator to be detected from the text; any other value is the separator
    // itself.
    char forzado;
  } casos[] = {
      {"comas, LF", "¿Qué?,Sí,No,Quizás\n\"Dos\nlíneas\",\"a, b\",\"\"\"c\"\"\",d;e\n", 0},
      {"punto y coma, CR LF, marca, sin salto final",
       "\xEF\xBB\xBF¿Qué?;Sí;No;Quizás\r\n\"Dos\r\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"", 0},
      {"solo CR", "¿Qué?,Sí,No,Quizás\r\"Dos\rlíneas\",\"a, b\",\"\"\"c\"\"\",d;e\r", 0},
      {"cabecera y filas vacías",
       "Pregunta;CORRECTA; Falsa uno ;falsa dos\n\n¿Qué?;Sí;No;Quizás\n;;;\n"
       "\"Dos\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"\n\n",
       0},
      {"separador dado", "¿Qué?;Sí;No;Quizás\n\"Dos\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"\n", ';'},
  };
  // The header case also shows that names are matched whatever their capitals and surrounding
  // blanks, and that a row of bare separators such as ";;;" is skipped just as an empty line is,
  // without becoming a question or a fault.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Temario::Importacion imp = Temario::DesdeCsv(c.csv, c.forzado);
    // The text after "<<" is evaluated only when the assertion fails, so first() is not called on
    // an empty list. Stopping here also keeps a refused text from showing up as a confusing
    // difference of bytes.
    ASSERT_TRUE(imp.fallos.isEmpty()) << imp.fallos.first().texto.toStdString();
    EXPECT_EQ(Temario::ABytes(imp.preguntas), esperado);
  }
}

// The separator of the first row: the one that makes four fields, else the more frequent.
TEST(Importar, SeparadorDeLaPrimeraFila) {
  // Only the first row counts, and only outside quotes. "a,b;c,d,e" makes four fields by comma and
  // two by semicolon, so the comma wins. "a;b;c" makes four by neither, so its two semicolons beat
  // no commas, whatever the next row holds. "a,b,c,d;e;f;g" makes four by either, and a tie goes
  // to the comma, as does an empty text.
  const struct {
    const char* fila;
    char separador;
  } casos[] = {{"a;b, c;d;e\n1,2,3,4", ';'},
               {"a,b;c,d,e", ','},
               {"a;b;c\n,,,", ';'},
               {"\"a;b;c;d\",x", ','},
               {"a,b,c,d;e;f;g", ','},
               {"", ','},
               // Four fields decide before the count: a question with commas in it.
               {"¿a, b, c, d, e o f?;1;2;3", ';'},
               {"a,b,c,¿d; e; f; g; h?", ','}};
  for (const auto& c : casos) EXPECT_EQ(Csv::DetectarSeparador(c.fila), c.separador) << c.fila;
}

TEST(Importar, LosCamposSeGuardanComoLosGuardaElPrograma) {
  // 597 characters fit with a line break counted as two; a decomposed accent is the one byte é.
  const QByteArray largo = QByteArray(594, 'x') + "\n" + "y";
  // The input's 596 characters in the first field (594, a line break and one more) become 597
  // bytes, the most a field takes. The last field is a lone blank, which is allowed because it is
  // a wrong answer; a blank question or right answer is refused.
  const Temario::Importacion imp = Temario::DesdeCsv("\"" + largo + "\",e\xcc\x81,\xe2\x82\xac,\" \"\n");
  ASSERT_TRUE(imp.fallos.isEmpty()) << imp.fallos.first().texto.toStdString();
  ASSERT_EQ(imp.preguntas.size(), 1);
  const QByteArray b = Temario::ABytes(imp.preguntas);
  // Each field takes 600 bytes, filled up with blanks: 594 + 2 + 1 = 597, so three blanks follow.
  // The next fields therefore start at 600, 1200 and 1800.
  EXPECT_EQ(b.mid(0, 600), QByteArray(594, 'x') + "\r\ny   ");
  EXPECT_EQ(b.mid(600, 600), Campo("\xe9"));
  EXPECT_EQ(b.mid(1200, 600), Campo("\x80"));
  EXPECT_EQ(b.mid(1800, 600), Campo(""));
}

// Each fault of the input with its row and column, nothing written, and the faults of a
// file all told at once.
TEST(Importar, CadaFalloSeDiceConSuFilaYColumnaYNoSeEscribeNada) {
  // A good row, put before the faulty one in several cases so that the row number in the message
  // has to be counted and cannot just be 1.
  const QByteArray bien = "¿P?,C,F1,F2\n";
  const struct {
    QByteArray csv;
    // One entry for each line expected, in order. Each is only the start of its line, without the
    // path of the input, so a case can leave out the wording that another one already checks in
    // full.
    QStringList mensajes;
  } casos[] = {
      {bien + "P,C," + QByteArray(598, 'x') + ",F2\n",
       {"fila 2, columna 3 (falsa uno): tiene 598 caracteres (cada salto de línea cuenta dos); caben 597"}},
      {"\"" + QByteArray(300, 'x') + "\n" + QByteArray(296, 'x') + "\",C,F1,F2\n",
       {"fila 1, columna 1 (pregunta): tiene 598 caracteres"}},
      {"P,Ω,F1,F2\n", {"fila 1, columna 2 (correcta): tiene «Ω» (U+03A9), que un temario no puede guardar"}},
      {"P,C,F1,Sí 😀\n", {"fila 1, columna 4 (falsa dos): tiene «😀» (U+1F600)"}},
      {"P,C,F1\tcon tabulador,F2\n", {"fila 1, columna 3 (falsa uno): tiene un tabulador (U+0009)"}},
      {bien + "P,C,F1\n", {"fila 2, columna 4 (falsa dos): falta el campo «falsa dos»: la fila tiene 3 campos"}},
      {"P,C,F1,F2,F3\n", {"fila 1, columna 5: sobran campos: la fila tiene 5"}},
      {"solo una cosa\n", {"fila 1, columna 2 (correcta): falta el campo «correcta»: la fila tiene 1 campo"}},
      {bien + "  ,C,F1,F2\n\n", {"fila 2, columna 1 (pregunta): la pregunta está vacía"}},
      {"P,\"  \n \",F1,F2\n", {"fila 1, columna 2 (correcta): la respuesta correcta está vacía"}},
      {bien + "\"P,C,F1,F2\n", {"fila 2, columna 1 (pregunta): abre unas comillas que no se cierran"}},
      {"P,\"C\"x,F1,F2\n", {"fila 1, columna 2 (correcta): tiene texto después de las comillas"}},
      {"P,C,F\"1,F2\n", {"fila 1, columna 3 (falsa uno): tiene comillas, pero el campo no empieza por ellas"}},
      // Every character that does not fit, once each, in one line per field.
      {"P,C,F1,≈ a 😀 y ≈ Ω\n",
       {"fila 1, columna 4 (falsa dos): tiene «≈» (U+2248), «😀» (U+1F600), «Ω» (U+03A9), que un temario no puede "
        "guardar (Windows-1252)"}},
      {"P,C\t\x01,F1\t,F2\n",
       {"fila 1, columna 2 (correcta): tiene un tabulador (U+0009), un carácter de control (U+0001), que ZORVAL no "
        "guarda",
        "fila 1, columna 3 (falsa uno): tiene un tabulador (U+0009), que ZORVAL"}},
      // UTF-8 and Windows-1252 in one file: said once, where the second shows.
      {"P,Sí,F1,F2\nP,Caf\xe9"
       ",F1,F2\nP,Caf\xe9"
       ",F1,F2\n",
       {"fila 2, columna 2 (correcta): no es texto UTF-8 (byte 0xe9 en la posición 4 del campo), y la fila 1 sí lo "
        "es: el archivo mezcla dos codificaciones"}},
      {"P,Caf\xe9"
       ",F1,F2\nP,C,F1,F2\nP,C,Sí,F2\n",
       {"fila 3, columna 3 (falsa uno): es texto UTF-8, pero la fila 1 no lo es: el archivo mezcla dos codificaciones"}},
      // A row that starts further down the text file, after a field of three lines.
      {"\"Uno\ndos\ntres\",C,F1,F2\nP,C\tx,F1,F2\n",
       {"fila 2, columna 2 (correcta): tiene un tabulador (U+0009), que ZORVAL no guarda (línea 4 del archivo)"}},
      // CR LF inside a field is one line of the file, as a text editor counts it.
      {"\"Uno\r\ndos\r\ntres\",C,F1,F2\r\nP,C\tx,F1,F2\r\n",
       {"fila 2, columna 2 (correcta): tiene un tabulador (U+0009), que ZORVAL no guarda (línea 4 del archivo)"}},
      // Blank rows keep their number, as in the spreadsheet.
      {bien + "\n,,,\n" + "P,,F1,F2\n", {"fila 4, columna 2 (correcta): la respuesta correcta está vacía"}},
      // Everything at once, in the order of the file.
      {",C,F1,F2\n" + bien + "P,C\n" + "P,C,F1,Ω\n",
       {"fila 1, columna 1 (pregunta): la pregunta está vacía", "fila 3, columna 3 (falsa uno): falta el campo",
        "fila 4, columna 4 (falsa dos): tiene «Ω»"}},
      {"", {"entrada.csv: no tiene ninguna pregunta"}},
      {bien.repeated(11), {"entrada.csv: tiene 11 preguntas; un temario de ZORVAL admite 10"}},
  };
  // One folder serves every case. Nothing may ever be written at the destination, so a file left
  // by one case would also show in the listing of those after it.
  QTemporaryDir dir;
  const QString entrada = dir.filePath(QStringLiteral("entrada.csv"));
  const QString destino = dir.filePath(QStringLiteral("t.pre"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.csv.left(80).toStdString());
    Escribir(entrada, c.csv);
    const Salida s = ZorvalTemario({QStringLiteral("importar"), entrada, destino});
    EXPECT_EQ(s.estado, 1);
    QStringList lineas = s.error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The extra line is the closing one, which says that nothing was written. This must be an
    // assertion that stops the test, because the loop below indexes the lines by the expected
    // messages.
    ASSERT_EQ(lineas.size(), c.mensajes.size() + 1) << s.error.toStdString();
    // Two messages name the file itself, to show that the fault belongs to no row. section() with
    // -1 keeps what follows the last "entrada.csv: ", or the whole text when it is not there, so
    // the full path put in front does not repeat the name.
    for (qsizetype k = 0; k < c.mensajes.size(); ++k)
      EXPECT_TRUE(lineas[k].startsWith(entrada + QStringLiteral(": ") +
                                       c.mensajes[k].section(QStringLiteral("entrada.csv: "), -1)))
          << lineas[k].toStdString();
    EXPECT_TRUE(lineas.last().contains(QStringLiteral("no se ha escrito"))) << lineas.last().toStdString();
    // The listing is of the whole folder, so it would also catch a partial or temporary file under
    // another name, not just the destination.
    EXPECT_EQ(Listado(dir.path()), QStringList{QStringLiteral("entrada.csv")});
  }
}

// A header row is told by its words, left out with a word; one that only looks like one is asked
// about; only the first row can be one.
TEST(Importar, LaCabeceraSeReconoceOSePregunta) {
  // One plain question to follow the row in doubt. The number of records then tells what became of
  // that row: 1 when it was left out, 2 when it was imported as a question, 0 when the import was
  // refused.
  const QByteArray p = "P,C,F1,F2\n";
  const struct {
    QByteArray csv;
    QStringList opciones;
    int estado;
    int preguntas;
    // Empty means that the standard error must be empty, not that it goes unchecked.
    QString mensaje;  // in the standard error
  } casos[] = {
      {"Pregunta, Respuesta correcta, Incorrecta 1, Incorrecta 2\n" + p,
       {},
       0,
       1,
       "la fila 1 («Pregunta», «Respuesta correcta», «Incorrecta 1», «Incorrecta 2») se toma por cabecera y no se "
       "importa; si es una pregunta, importe con --sin-cabecera."},
      {" ENUNCIADO ;Correcta:;Falsa 1;Opción errónea\nP;C;F1;F2\n", {}, 0, 1, "la fila 1 («ENUNCIADO», «Correcta:»"},
      {"Question,Right answer,Wrong 1,Wrong 2\n" + p, {}, 0, 1, "se toma por cabecera"},
      {"pregunta,correcta,falsa uno,falsa dos\n" + p, {}, 0, 1, "se toma por cabecera"},
      {"Pregunta, Respuesta correcta, Incorrecta 1, Incorrecta 2\n" + p, {"--sin-cabecera"}, 0, 2, ""},
      {"Texto,Respuesta buena,Mala,Otra mala\n" + p,
       {},
       1,
       0,
       "fila 1: parece una cabecera («Texto», «Respuesta buena», «Mala», «Otra mala»): si lo es, importe con "
       "--cabecera; si es una pregunta, con --sin-cabecera"},
      {"Texto,Respuesta buena,Mala,Otra mala\n" + p, {"--cabecera"}, 0, 1, "la fila 1 («Texto»"},
      {"Texto,Respuesta buena,Mala,Otra mala\n" + p, {"--sin-cabecera"}, 0, 2, ""},
      {"¿Cuál es la respuesta correcta?,Esta,La falsa,La mala\n" + p, {}, 0, 2, ""},
      {p + p + "Pregunta,Correcta,Falsa uno,Falsa dos\n",
       {},
       0,
       3,
       "la fila 3 parece una cabecera, pero solo la primera puede serlo: se importa como pregunta"},
  };
  QTemporaryDir dir;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.csv.left(60).toStdString() + " " + c.opciones.join(' ').toStdString());
    const QString destino = dir.filePath(QStringLiteral("t.pre"));
    // Without this, the refused case, which expects a size of 0, would measure the file written by
    // the case before it.
    QFile::remove(destino);
    const Salida s = ZorvalTemario(
        QStringList{QStringLiteral("importar")} + c.opciones + QStringList{QStringLiteral("-"), destino}, c.csv);
    EXPECT_EQ(s.estado, c.estado) << s.error.toStdString();
    // QFileInfo gives size 0 for a file that does not exist, so the same line covers the refused
    // import, where no file is made.
    EXPECT_EQ(QFileInfo(destino).size(), c.preguntas * LongRegistro);
    if (c.mensaje.isEmpty()) EXPECT_EQ(s.error, QString());
    else EXPECT_TRUE(s.error.contains(c.mensaje)) << s.error.toStdString();
  }
}

// The parts of a longer sheet are named so that the chooser lists them in order, however many.
TEST(Importar, LasPartesSeListanEnOrden) {
  // A suffix ends in one of the 25 letters from A to Y; Z is kept to lead into a longer one. So 24
  // gives "Y" and 25 gives "ZA", which sorts after it, where "AA" would have sorted before "B". In
  // the same way "ZZBAA" follows "ZZAY", because B comes after A in the third place.
  const std::pair<int, const char*> sufijos[] = {{0, "A"},   {1, "B"},     {24, "Y"},    {25, "ZA"},
                                                 {49, "ZY"}, {50, "ZZAA"}, {74, "ZZAY"}, {75, "ZZBAA"}};
  for (const auto& [n, sufijo] : sufijos) EXPECT_EQ(Temario::Sufijo(n), QLatin1String(sufijo)) << n;
  QTemporaryDir dir;
  QStringList nombres;
  // Eighty parts go past 75, the last place in the table above where the suffix grows longer, so
  // the listing crosses each of those changes.
  for (int n = 0; n < 80; ++n) {
    nombres << QStringLiteral("Tema %1.pre").arg(Temario::Sufijo(n));
    Escribir(dir.filePath(nombres.last()), {});
  }
  // The names were gathered in the order of their numbers, so equal lists mean the same order and
  // not just the same files.
  EXPECT_EQ(Carpeta::Temarios(dir.path()), nombres);
  // chopped(4) takes off ".pre": the rule on names applies to the name without its extension.
  for (const QString& n : nombres) EXPECT_TRUE(Temario::NombreAceptado(n.chopped(4), nullptr)) << n.toStdString();
}

// A name the program's own dialog would refuse is written, and said why.
TEST(Importar, UnNombreQueElProgramaNoCrearíaSeDice) {
  QTemporaryDir dir;
  // With --dividir the name judged is that of the part, even when a single question makes a single
  // part: 39 letters, a blank and "A" make 41 characters, one over the limit. Characters refused
  // are told in the order they appear, while "Ñ" and "ñ" pass.
  const struct {
    QString nombre;
    QStringList opciones;
    QString aviso;
  } casos[] = {
      {"Biología 1º.pre",
       {},
       "ZORVAL no dejaría crear un temario llamado «Biología 1º» (tiene «í», «1», «º»; solo se "
       "aceptan letras sin acentuar, ñ y blancos); lo lista y lo abre igual."},
      {QString(39, u'x') + ".pre",
       {"--dividir"},
       "llamado «" + QString(39, u'x') + " A» (tiene 41 caracteres y caben 40)"},
      {"Ñandú y más.pre", {}, "(tiene «ú», «á»;"},
      {"Biologia de ñus.pre", {"--dividir"}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre.toStdString());
    const Salida s = ZorvalTemario(
        QStringList{QStringLiteral("importar")} + c.opciones + QStringList{QStringLiteral("-"), dir.filePath(c.nombre)},
        "P,C,F1,F2\n");
    // A name the program would refuse is only a notice, so the import still succeeds.
    EXPECT_EQ(s.estado, 0);
    if (c.aviso.isEmpty()) EXPECT_EQ(s.error, QString());
    else EXPECT_TRUE(s.error.contains(c.aviso)) << s.error.toStdString();
  }
}

// Calc's default CSV is Windows-1252: read as such and said once; forced, or mixed, one line.
TEST(Importar, LaCodificacionSeAveriguaYSeDiceUnaVez) {
  QTemporaryDir dir;
  Salida s =
      ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--dividir"),
                     Fixtura(QStringLiteral("calc/biologia.csv")), dir.filePath(QStringLiteral("Biologia.pre"))});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.error.count(QStringLiteral("no es UTF-8: se ha leído como Windows-1252")), 1) << s.error.toStdString();
  EXPECT_EQ(s.error.count(u'\n'), 2);  // that, and the header left out
  // The sheet's 25 questions fill parts of ten, and the last part takes the five left over.
  EXPECT_EQ(s.salida, QStringLiteral("%1 A.pre escrito: 10 preguntas.\n%1 B.pre escrito: 10 preguntas.\n"
                                     "%1 C.pre escrito: 5 preguntas.\n")
                          .arg(dir.filePath(QStringLiteral("Biologia"))));
  const QByteArray c = Contenido(dir.filePath(QStringLiteral("Biologia C.pre")));
  ASSERT_EQ(c.size(), 5 * LongRegistro);
  // The third record of part C is question 23 of the sheet. Its ellipses are byte 0x85, which is a
  // control character in Latin-1, so a wrong choice of code page would show here. The literal is
  // split after "\xab" because the "E" that follows is a hexadecimal digit and would be taken into
  // the escape.
  EXPECT_EQ(c.mid(2 * LongRegistro, LongRegistro),
            Registro("Complete: \xab"
                     "El coraz\xf3n late\x85\xbb",
                     "\x85unas 70 veces por minuto", "\x85una vez por hora", "\x85mil veces por segundo"));

  // The same bytes again, now forced to be UTF-8. Byte 0xbf is "¿" in Windows-1252 but cannot
  // start a character in UTF-8, so the first field after the header already fails.
  const QByteArray calc = Contenido(Fixtura(QStringLiteral("calc/biologia.csv")));
  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--codificacion=utf-8"), QStringLiteral("--dividir"),
                     QStringLiteral("-"), dir.filePath(QStringLiteral("Otra.pre"))},
                    calc);
  EXPECT_EQ(s.estado, 1);
  const QStringList lineas = s.error.split(u'\n', Qt::SkipEmptyParts);
  // The header notice, one fault and the closing line. Other rows hold bytes that are not UTF-8
  // either, but a wrong encoding is told once, at the first place it shows, and not once for each
  // row.
  ASSERT_EQ(lineas.size(), 3) << s.error.toStdString();
  EXPECT_TRUE(lineas[0].contains(QStringLiteral("se toma por cabecera")));
  EXPECT_EQ(lineas[1],
            QStringLiteral("-: fila 2, columna 1 (pregunta): no es texto UTF-8 (byte 0xbf en la posición 1 del "
                           "campo); guarde el archivo como CSV en UTF-8, o importe con --codificacion=windows-1252"));
  EXPECT_EQ(lineas[2],
            QStringLiteral("zorval-temario: no se ha escrito ningún temario: corrija el fallo y vuelva a importar."));
}

TEST(Importar, MasDeDiezPreguntasSoloSiSePide) {
  QTemporaryDir dir;
  QByteArray csv;
  for (int k = 1; k <= 12; ++k) csv += QStringLiteral("P%1,C,F1,F2\n").arg(k).toUtf8();
  const QString destino = dir.filePath(QStringLiteral("doce.pre"));
  const Salida s =
      ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--sin-limite"), QStringLiteral("-"), destino}, csv);
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(destino).size(), 12 * LongRegistro);
  // Going over ten is a success, so the warning comes on the standard output with the result and
  // not among the errors.
  EXPECT_TRUE(s.salida.contains(QStringLiteral("no deja añadirle preguntas"))) << s.salida.toStdString();
}

// A row goes straight to its record only when the full check would neither tell nor change
// anything in it: every case at that edge gives the same records, faults and notes both ways.
TEST(Importar, LaFilaDirectaYLaComprobadaDanLoMismo) {
  // This first row has a character beyond ASCII, valid as UTF-8, so under automatic detection it
  // settles the encoding before the rows being tried. The cases that do not begin with it are
  // those about encodings that change or are not UTF-8.
  const QByteArray bien = "\"\xc2\xbfP?\",C,F1,F2\n";
  // The length cases sit on both sides of the limit of 597. A field of 595 and CR LF makes exactly
  // 597 and fits; one of 596 and a lone CR has 597 characters in the file, but its line break is
  // stored as two bytes, which makes 598.
  const QByteArray casos[] = {
      bien + "\"" + QByteArray(597, 'x') + "\",c,f,g\n" + "\"" + QByteArray(598, 'x') + "\",c,f,g\n",
      bien + "\"" + QByteArray(595, 'x') + "\r\n\",c,f,g\n\"" + QByteArray(596, 'x') + "\r\",c,f,g\n",
      bien + "\"a\rb\nc\r\nd\",c,\" \",\n \r\n,c,f,g\n\"\r\n\",c,f,g\n",  // line breaks; empty fields
      bien + "Pregunta,Correcta,Falsa,Falsa\nPREGUNTA: uno,x,y,z\nCuesti\xc3\xb3n,x,y,z\n",  // later headers
      bien + "e\xcc\x81?,\xe2\x84\xab,\xef\xbb\xbfx,\xc2\x85\n",  // composed, Angstrom sign, marks, C1 control
      bien +
          "\xe2\x82\xac\xc5\x93?,\xe2\x80\x9c\xe2\x80\x9d,\xcb\x86,\xf0\x9f\x98\x80\n",  // the code page's and beyond
      "P?,C,F1,F2\ncaf\xe9?,x,y,z\nm\xc3\xa1s?,x,y,z\n",                                 // UTF-8 after Windows-1252
      "caf\xe9?,x,y,z\n\x81?,x,y,z\n\xed\xa0\x80?,x,y,z\n\xc0\xaf?,\xe2\x82,\xf4\x90\x80\x80,\x7f\n",  // not UTF-8
      bien + "a\tb?,c,d,e\n\"x\"y,c,d,e\na\"b,c,d,e\n\"a\",b,c\n1,2,3,4,5\n",  // faults of the row
  };
  for (const QByteArray& csv : casos) {
    // Forcing each encoding on every text also sends bytes through the wrong one, where the two
    // ways must still agree on what they refuse.
    for (const auto codificacion :
         {Temario::Codificacion::Automatica, Temario::Codificacion::Utf8, Temario::Codificacion::Windows1252}) {
      SCOPED_TRACE(csv.toStdString() + " " + std::to_string(static_cast<int>(codificacion)));
      Temario::OpcionesCsv o;
      o.codificacion = codificacion;
      // Each importer needs its own source, since reading uses it up. The options are the same for
      // both, so any difference comes from the way the rows are read.
      Temario::Importador campos(Csv::DesdeMemoria(csv), o), registros(Csv::DesdeMemoria(csv), o);
      QByteArray porCampos, porRegistros;
      Temario::Pregunta p;
      while (campos.Siguiente(p)) Temario::AnadirRegistro(porCampos, p);
      // The type of the argument chooses the way: an array of char gets the finished record, a
      // Pregunta gets the fields, which AnadirRegistro then turns into bytes. The array is reused
      // for each row and is not a terminated string, so append() is given its length.
      char r[LongRegistro];
      while (registros.Siguiente(r)) porRegistros.append(r, LongRegistro);
      EXPECT_EQ(porRegistros, porCampos);
      // Notices and faults are compared only after both loops have run to the end, because the
      // rows are read there.
      EXPECT_EQ(registros.Avisos(), campos.Avisos());
      // The sizes must match before going on, as the loop below indexes both lists by the length
      // of one.
      ASSERT_EQ(registros.Fallos().size(), campos.Fallos().size());
      for (qsizetype k = 0; k < campos.Fallos().size(); ++k) {
        EXPECT_EQ(registros.Fallos()[k].fila, campos.Fallos()[k].fila);
        EXPECT_EQ(registros.Fallos()[k].columna, campos.Fallos()[k].columna);
        EXPECT_EQ(registros.Fallos()[k].texto, campos.Fallos()[k].texto);
      }
    }
  }
}

}  // namespace
