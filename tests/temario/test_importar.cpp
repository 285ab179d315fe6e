#include <QTemporaryDir>

#include "Orden.h"
#include "comun/Banco.h"
#include "temario/Temario.h"

namespace {

QByteArray Campo(const QByteArray& texto) { return texto + QByteArray(LongCampo - texto.size(), ' '); }
QByteArray Registro(const QByteArray& e, const QByteArray& c, const QByteArray& f1, const QByteArray& f2) {
  return Campo(e) + Campo(c) + Campo(f1) + Campo(f2);
}

// What spreadsheets and editors write: every form reads as the same two questions.
TEST(Importar, SeparadoresFinesDeLineaMarcaYCabeceraSeLeenIgual) {
  const QByteArray esperado = Registro("\xbf" "Qu\xe9?", "S\xed", "No", "Quiz\xe1s") +
                              Registro("Dos\r\nl\xed" "neas", "a, b", "\"c\"", "d;e");
  const struct {
    const char* nombre;
    QByteArray csv;
    char forzado;
  } casos[] = {
      {"comas, LF", "¿Qué?,Sí,No,Quizás\n\"Dos\nlíneas\",\"a, b\",\"\"\"c\"\"\",d;e\n", 0},
      {"punto y coma, CR LF, marca, sin salto final",
       "\xEF\xBB\xBF¿Qué?;Sí;No;Quizás\r\n\"Dos\r\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"", 0},
      {"solo CR", "¿Qué?,Sí,No,Quizás\r\"Dos\rlíneas\",\"a, b\",\"\"\"c\"\"\",d;e\r", 0},
      {"cabecera y filas vacías", "Pregunta;CORRECTA; Falsa uno ;falsa dos\n\n¿Qué?;Sí;No;Quizás\n;;;\n"
                                  "\"Dos\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"\n\n", 0},
      {"separador dado", "¿Qué?;Sí;No;Quizás\n\"Dos\nlíneas\";a, b;\"\"\"c\"\"\";\"d;e\"\n", ';'},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Temario::Importacion imp = Temario::DesdeCsv(c.csv, c.forzado);
    ASSERT_TRUE(imp.fallos.isEmpty()) << imp.fallos.first().texto.toStdString();
    EXPECT_EQ(Temario::ABytes(imp.preguntas), esperado);
  }
}

// The separator of the first row: the one that makes four fields, else the more frequent.
TEST(Importar, SeparadorDeLaPrimeraFila) {
  const struct {
    const char* fila;
    char separador;
  } casos[] = {{"a;b, c;d;e\n1,2,3,4", ';'}, {"a,b;c,d,e", ','},    {"a;b;c\n,,,", ';'},
               {"\"a;b;c;d\",x", ','},      {"a,b,c,d;e;f;g", ','}, {"", ','}};
  for (const auto& c : casos) EXPECT_EQ(Csv::DetectarSeparador(c.fila), c.separador) << c.fila;
}

TEST(Importar, LosCamposSeGuardanComoLosGuardaElPrograma) {
  // 597 characters fit with a line break counted as two; a decomposed accent is the one byte é.
  const QByteArray largo = QByteArray(594, 'x') + "\n" + "y";
  const Temario::Importacion imp = Temario::DesdeCsv("\"" + largo + "\",e\xcc\x81,\xe2\x82\xac,\" \"\n");
  ASSERT_TRUE(imp.fallos.isEmpty()) << imp.fallos.first().texto.toStdString();
  ASSERT_EQ(imp.preguntas.size(), 1);
  const QByteArray b = Temario::ABytes(imp.preguntas);
  EXPECT_EQ(b.mid(0, 600), QByteArray(594, 'x') + "\r\ny   ");
  EXPECT_EQ(b.mid(600, 600), Campo("\xe9"));
  EXPECT_EQ(b.mid(1200, 600), Campo("\x80"));
  EXPECT_EQ(b.mid(1800, 600), Campo(""));
}

// Each fault of the input with its row and column, nothing written, and the faults of a
// file all told at once.
TEST(Importar, CadaFalloSeDiceConSuFilaYColumnaYNoSeEscribeNada) {
  const QByteArray bien = "¿P?,C,F1,F2\n";
  const struct {
    QByteArray csv;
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
      {"P,Sí,F1,F2\nP,Caf\xe9" ",F1,F2\nP,Caf\xe9" ",F1,F2\n",
       {"fila 2, columna 2 (correcta): no es texto UTF-8 (byte 0xe9 en la posición 4 del campo), y la fila 1 sí lo "
        "es: el archivo mezcla dos codificaciones"}},
      {"P,Caf\xe9" ",F1,F2\nP,C,F1,F2\nP,C,Sí,F2\n",
       {"fila 3, columna 3 (falsa uno): es texto UTF-8, pero la fila 1 no lo es: el archivo mezcla dos codificaciones"}},
      // A row that starts further down the text file, after a field of three lines.
      {"\"Uno\ndos\ntres\",C,F1,F2\nP,C\tx,F1,F2\n",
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
  QTemporaryDir dir;
  const QString entrada = dir.filePath(QStringLiteral("entrada.csv"));
  const QString destino = dir.filePath(QStringLiteral("t.pre"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.csv.left(80).toStdString());
    Escribir(entrada, c.csv);
    const Salida s = ZorvalTemario({QStringLiteral("importar"), entrada, destino});
    EXPECT_EQ(s.estado, 1);
    QStringList lineas = s.error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), c.mensajes.size() + 1) << s.error.toStdString();
    for (qsizetype k = 0; k < c.mensajes.size(); ++k)
      EXPECT_TRUE(lineas[k].startsWith(entrada + QStringLiteral(": ") + c.mensajes[k].section(QStringLiteral("entrada.csv: "), -1)))
          << lineas[k].toStdString();
    EXPECT_TRUE(lineas.last().contains(QStringLiteral("no se ha escrito"))) << lineas.last().toStdString();
    EXPECT_EQ(Listado(dir.path()), QStringList{QStringLiteral("entrada.csv")});
  }
}

TEST(Importar, MasDeDiezPreguntasSoloSiSePide) {
  QTemporaryDir dir;
  QByteArray csv;
  for (int k = 1; k <= 12; ++k) csv += QStringLiteral("P%1,C,F1,F2\n").arg(k).toUtf8();
  const QString destino = dir.filePath(QStringLiteral("doce.pre"));
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--sin-limite"), QStringLiteral("-"), destino}, csv);
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(destino).size(), 12 * LongRegistro);
  EXPECT_TRUE(s.salida.contains(QStringLiteral("no deja añadirle preguntas"))) << s.salida.toStdString();
}

}  // namespace
