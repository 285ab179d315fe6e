// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every road of a reader obeys alike, and the names a syllabus may be written to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <climits>

#include "Orden.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCampo.h"
#include "temario/LectorCsv.h"
#include "temario/Gift.h"
#include "temario/LectorGift.h"
#include "temario/LectorXml.h"
#include "temario/Oraculos.h"
#include "temario/Recorrido.h"
#include "temario/Temario.h"

namespace {

// One field as a GIFT file writes it: the reserved characters escaped, a line break as "\\n".
QByteArray EnGift(const QByteArray& campo) {
  QByteArray g;
  for (const char c : campo) {
    if (c == '\n') g += "\\n";
    else if (Gift::kReservados.contains(QLatin1Char(c))) g.append('\\').append(c);
    else g += c;
  }
  return g;
}

// One field as Moodle XML writes it; none but C0 controls can be held as it is.
QByteArray EnXml(const QByteArray& campo) {
  return QByteArray(campo).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

// Each field rule, as one row: a field that breaks it is refused with its row on every road of
// every reader, on the first row (read by characters) and on a later one (read by bytes) alike.
TEST(Reglas, CadaLectorCumpleCadaReglaEnSuPrimeraFilaYEnLasDemas) {
  const struct {
    int columna;  // 1 to 4
    QByteArray campo;
    const char* dice;  // what the fault says; nullptr: no rule refuses it
  } casos[] = {
      {3,
       "a\x01"
       "b",
       "un carácter de control (U+0001)"},
      {4, "x\xc2\x85y", "(U+0085), que ZORVAL no guarda"},
      {1, "P\xc4\x80?", "«Ā» (U+0100), que un temario no puede guardar"},
      {2, QByteArray(598, 'x'), "tiene 598 caracteres"},
      {2, " ", "la respuesta correcta está vacía"},
      {1, QByteArray(595, 'x') + "\ny", "tiene 598 caracteres"},  // a line break counts two
      {3, " ", nullptr},
      {2, QByteArray(597, 'x'), nullptr},
      {1, "\xe2\x82\xac?", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.columna) + " " + c.campo.toStdString());
    QByteArray csv[4] = {"P?", "C", "F1", "F2"}, gift[4] = {"P?", "C", "F1", "F2"};
    csv[c.columna - 1] = '"' + c.campo + '"';
    gift[c.columna - 1] = EnGift(c.campo);
    const QByteArray fila = csv[0] + ',' + csv[1] + ',' + csv[2] + ',' + csv[3] + '\n';
    const QByteArray pregunta = gift[0] + "{=" + gift[1] + " ~" + gift[2] + " ~" + gift[3] + "}\n\n";
    // By bytes, as importar reads; the first row or question of each is read by characters.
    QByteArray xml[4] = {"P?", "C", "F1", "F2"};
    xml[c.columna - 1] = EnXml(c.campo);
    const QByteArray enXml = "<question type=\"multichoice\"><questiontext format=\"plain_text\"><text>" + xml[0] +
                             "</text></questiontext><answer fraction=\"100\"><text>" + xml[1] +
                             "</text></answer><answer fraction=\"0\"><text>" + xml[2] +
                             "</text></answer><answer fraction=\"0\"><text>" + xml[3] + "</text></answer></question>\n";
    // XML 1.0 holds no C0 control but tab and line breaks: those rows are not for it.
    const bool paraXml =
        std::none_of(c.campo.begin(), c.campo.end(), [](char b) { return b >= 0 && b < 0x20 && b != '\n'; });
    const QByteArray dosFilas = fila + fila, dosPreguntas = pregunta + pregunta,
                     dosXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + enXml + enXml + "</quiz>\n";
    Xml::Importador deXml(Csv::DesdeMemoria(dosXml), false);
    Temario::Pregunta p;
    int deXmlLeidas = 0;
    if (paraXml)
      while (deXml.Siguiente(p)) ++deXmlLeidas;
    Temario::Importador deCsv(Csv::DesdeMemoria(dosFilas), {});
    Gift::Importador deGift(Csv::DesdeMemoria(dosPreguntas), false);
    char r[LongRegistro];
    int leidas = 0;
    while (deCsv.Siguiente(r)) ++leidas;
    while (deGift.Siguiente(r)) ++leidas;
    if (c.dice == nullptr) {
      EXPECT_EQ(leidas, 4);
      EXPECT_TRUE(deCsv.Fallos().isEmpty() && deGift.Fallos().isEmpty());
      if (paraXml) EXPECT_EQ(deXmlLeidas, 2);
      continue;
    }
    EXPECT_EQ(leidas, 0);
    ASSERT_EQ(deCsv.Fallos().size(), 2);
    ASSERT_EQ(deGift.Fallos().size(), 2);
    if (paraXml) {
      EXPECT_EQ(deXmlLeidas, 0);
      ASSERT_EQ(deXml.Fallos().size(), 2);
      for (const Csv::Fallo& f : deXml.Fallos())
        EXPECT_TRUE(f.texto.contains(QString::fromUtf8(c.dice))) << f.texto.toStdString();
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(deCsv.Fallos()[k].fila, k + 1);
      EXPECT_EQ(deCsv.Fallos()[k].columna, c.columna);
      EXPECT_TRUE(deCsv.Fallos()[k].texto.contains(QString::fromUtf8(c.dice))) << deCsv.Fallos()[k].texto.toStdString();
      EXPECT_EQ(deGift.Fallos()[k].texto, deGift.Fallos()[0].texto);
      EXPECT_TRUE(deGift.Fallos()[k].texto.contains(QString::fromUtf8(c.dice)))
          << deGift.Fallos()[k].texto.toStdString();
    }
  }
}

// The two faces of the rules agree on every character of the first plane, in every column: one
// the field writer settles the check passes as it is, to the same byte; one the check refuses
// the writer never settles. (The writer may leave to the check what it would change.)
TEST(Reglas, ElEscritorDeCamposYLaComprobacionDicenLoMismoDeCadaCaracter) {
  for (int columna = 0; columna < 4; ++columna) {
    for (char32_t u = 0x80; u <= 0xFFFF; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      Temario::Pregunta p{{QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("F2")}};
      p.campos[columna] = QString::fromUcs4(&u, 1);
      const QString antes = p.campos[columna];
      QList<QPair<int, QString>> fallos;
      Temario::ComprobarCampos(p, fallos);
      char o[LongCampo];
      Temario::EscritorCampo e(o, columna);
      if (!(e.Caracter(u) && e.Terminar())) {
        continue;
      }
      ASSERT_TRUE(fallos.isEmpty()) << std::hex << static_cast<uint>(u);
      ASSERT_EQ(p.campos[columna], antes) << std::hex << static_cast<uint>(u);
      QByteArray registro;
      Temario::AnadirRegistro(registro, p);
      ASSERT_EQ(QByteArray(o, LongCampo), registro.mid(columna * LongCampo, LongCampo))
          << std::hex << static_cast<uint>(u);
    }
  }
}

// A GIFT question goes straight to its record only when the full check would neither tell nor
// change anything: at that edge both roads give the same records and faults.
TEST(Gift, LaPreguntaDirectaYLaComprobadaDanLoMismo) {
  const QByteArray casos[] = {
      "P\xc2\x85?{=a ~b ~c}\n",                           // NEL, a C1 control
      "P?{=x\xc2\x80 ~b ~y\xc2\x9f}\n",                   // the first and last of them
      "P\xc2\xa0?{=\xc3\xa9 ~\xe2\x82\xac ~\xc5\x93}\n",  // the first after them; the code page's
      "P\x01?{=a ~b ~c}\nP\x7f?{=a ~b ~c}\n",             // C0 controls, DEL
      "P\xc4\x80?{=a ~b ~\xf0\x9f\x98\x80}\n",            // outside the code page; beyond the first plane
      "Que\xcc\x81?{=a ~b ~c}\n",                         // composed
      "P?{=" + QByteArray(597, 'x') + " ~b ~c}\nP?{=" + QByteArray(598, 'x') + " ~b ~c}\n",
  };
  for (const QByteArray& gift : casos) {
    SCOPED_TRACE(gift.toStdString());
    Gift::Importador campos(Csv::DesdeMemoria(gift), false), registros(Csv::DesdeMemoria(gift), false);
    QByteArray porCampos, porRegistros;
    Temario::Pregunta p;
    while (campos.Siguiente(p)) Temario::AnadirRegistro(porCampos, p);
    char r[LongRegistro];
    while (registros.Siguiente(r)) porRegistros.append(r, LongRegistro);
    EXPECT_EQ(porRegistros, porCampos);
    ASSERT_EQ(registros.Fallos().size(), campos.Fallos().size());
    for (qsizetype k = 0; k < campos.Fallos().size(); ++k)
      EXPECT_EQ(registros.Fallos()[k].texto, campos.Fallos()[k].texto);
  }
}

// Every character GIFT reserves is one the walk looks at, in every variant (the others are tied
// to it by running these tests on each): one it passed over would be written without its escape.
TEST(Gift, CadaReservadoLoMiraElRecorrido) {
  for (const QChar c : Gift::kReservados)
    EXPECT_TRUE(Recorrido::MirarByte(Recorrido::Modo::Gift, static_cast<unsigned char>(c.toLatin1()))) << c.toLatin1();
}

// A name of as many bytes as the folder holds is written; one more is refused before anything is.
TEST(Importar, UnNombreDeTantosBytesComoCabenSeEscribe) {
  QTemporaryDir dir;
  const QString cabe = dir.filePath(QString(NAME_MAX - 4, u'x') + QStringLiteral(".pre"));
  Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), cabe}, "P,C,F1,F2\n");
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(cabe).size(), LongRegistro);
  const QString sobra = dir.filePath(QString(NAME_MAX - 3, u'x') + QStringLiteral(".pre"));
  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), sobra}, "P,C,F1,F2\n");
  EXPECT_NE(s.estado, 0);
  EXPECT_TRUE(s.error.contains(QStringLiteral("el nombre tiene %1 bytes").arg(NAME_MAX + 1))) << s.error.toStdString();
  EXPECT_FALSE(QFile::exists(sobra));
}

// What exportar says of what it wrote, in the number of what it counts.
TEST(Exportar, UnaPreguntaSeDiceEnSingular) {
  QTemporaryDir dir;
  const QString temario = dir.filePath(QStringLiteral("uno.pre"));
  ASSERT_EQ(ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), temario}, "P,C,F1,F2\n").estado, 0);
  for (const int n : {1, 2}) {
    const QString csv = dir.filePath(QStringLiteral("uno%1.csv").arg(n));
    const Salida s = ZorvalTemario({QStringLiteral("exportar"), temario, csv});
    EXPECT_EQ(s.salida, n == 1 ? QStringLiteral("1 pregunta exportada a %1.\n").arg(csv)
                               : QStringLiteral("2 preguntas exportadas a %1.\n").arg(csv));
    QFile f(temario);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(Contenido(temario));
  }
}

// What exportar writes, importar reads back as it is: a first question that reads like a header
// (two cells of column names) is a question when its cells are quoted as exportar quotes them.
TEST(Importar, LoQueEscribeExportarSeLeeIgual) {
  QTemporaryDir dir;
  const QString temario = dir.filePath(QStringLiteral("t.pre")), csv = dir.filePath(QStringLiteral("t.csv")),
                vuelta = dir.filePath(QStringLiteral("vuelta.pre"));
  ASSERT_EQ(ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--sin-cabecera"), QStringLiteral("-"), temario},
                          "ANSWER,x,y,ANSWER: A\nP,C,F1,F2\n")
                .estado,
            0);
  ASSERT_EQ(ZorvalTemario({QStringLiteral("exportar"), temario, csv}).estado, 0);
  const Salida s = ZorvalTemario({QStringLiteral("importar"), csv, vuelta});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.error, QString());
  EXPECT_EQ(Contenido(vuelta), Contenido(temario));
  // The same row as a hand writes it still asks.
  EXPECT_EQ(ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), dir.filePath(QStringLiteral("otro.pre"))},
                          "ANSWER,x,y,ANSWER: A\n")
                .estado,
            1);
}

// A byte that is not UTF-8, read as UTF-8 because told so, is told by the byte and its place,
// the question skipped or refused alike; never as the U+FFFD it is read as.
TEST(Importar, UnByteQueNoEsUtf8SeDiceConSuSitio) {
  QTemporaryDir dir;
  for (const bool saltar : {false, true}) {
    SCOPED_TRACE(saltar);
    QStringList args{QStringLiteral("importar"), QStringLiteral("--formato=gift"),
                     QStringLiteral("--codificacion=utf-8")};
    if (saltar) args << QStringLiteral("--saltar");
    const Salida s = ZorvalTemario(args << QStringLiteral("-") << dir.filePath(QStringLiteral("t.pre")),
                                   "Bien?{=a ~b ~c}\n\nCaf\xe9?{=a ~b ~c}\n");
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.error.contains(QStringLiteral("línea 3: %1la pregunta no es texto UTF-8 (byte 0xe9 en la posición 4 "
                                                "de la línea 3)")
                                     .arg(saltar ? QStringLiteral("se salta la pregunta: ") : QString())))
        << s.error.toStdString();
    EXPECT_FALSE(s.error.contains(QStringLiteral("U+FFFD"))) << s.error.toStdString();
  }
}

// A hole punched in a syllabus while it is exported (here while the tool waits on a pipe, past
// the look before it starts) fails the order where it is met, as it fails before, whether the
// threads or the reading in order meet it; nothing of it is written out.
TEST(Exportar, UnHuecoAbiertoMientrasSeExportaEsUnFallo) {
  QByteArray registro;
  for (const char* t : {"P", "C", "F1", "F2"}) registro += QByteArray(t).leftJustified(LongCampo, ' ');
  // On a block's edge: in a unit of the threads; in the tail read in order (past 23 units).
  for (const qsizetype hueco : {32000, 39936}) {
    SCOPED_TRACE(hueco);
    QTemporaryDir dir;
    const QString temario = dir.filePath(QStringLiteral("largo.pre"));
    const QByteArray tubo = QFile::encodeName(dir.filePath(QStringLiteral("tubo")));
    {
      QFile f(temario);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      for (int k = 0; k < 40000; ++k) f.write(registro);
    }
    ASSERT_EQ(::mkfifo(tubo.constData(), 0600), 0);
    const int lectura = ::open(tubo.constData(), O_RDONLY | O_NONBLOCK);  // the tool needs a reader
    ASSERT_GE(lectura, 0);
    QProcess p;
    p.start(QStringLiteral(ZORVAL_TEMARIO), {QStringLiteral("exportar"), temario, QFile::decodeName(tubo)});
    // Its first bytes: it has looked at the file, and waits on the pipe a little further on.
    QByteArray salida;
    char b[1 << 16];
    QElapsedTimer reloj;
    reloj.start();
    while (salida.isEmpty() && reloj.elapsed() < 30000) {
      const ssize_t n = ::read(lectura, b, sizeof b);
      if (n > 0) salida.append(b, n);
      else ::usleep(1000);
    }
    ASSERT_FALSE(salida.isEmpty()) << p.readAllStandardError().toStdString();
    const int t = ::open(QFile::encodeName(temario).constData(), O_WRONLY);
    const bool hecho = ::fallocate(t, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                   static_cast<off_t>(hueco) * LongRegistro, 64 * LongRegistro) == 0;
    ::close(t);
    ::fcntl(lectura, F_SETFL, 0);  // from now on, until the tool closes it
    for (ssize_t n; (n = ::read(lectura, b, sizeof b)) > 0;) salida.append(b, n);
    ::close(lectura);
    ASSERT_TRUE(p.waitForFinished(30000));
    if (!hecho) GTEST_SKIP() << "no holes on this file system";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral("la pregunta %1 está en un hueco del archivo").arg(hueco + 1)));
    EXPECT_FALSE(salida.contains('\0'));
    EXPECT_LE(salida.count("\"P\""), hueco);
  }
}

}  // namespace
