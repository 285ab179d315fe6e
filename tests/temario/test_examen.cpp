// SPDX-License-Identifier: GPL-3.0-or-later
// zorval-temario examen: the PDF read back as a teacher's printer would put it on paper.
#include <sys/stat.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <map>

#include "Orden.h"
#include "formato/Hoja.h"
#include "formato/Sorteo.h"
#include "temario/PaginasExamen.h"
#include "temario/ModuloExamen.h"

namespace {

constexpr double kPaso = 12;  // points between rows: 6 to the inch

QString Rtrim(QString s) {
  while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
  return s;
}

QString Ejecutar(const QString& programa, const QStringList& args) {
  QProcess p;
  p.start(programa, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Each page of a PDF as rows of text, blank where nothing is drawn, right-trimmed, the rows
// after the last drawn one left out. The text of a row comes from pdftotext -layout (at 12
// characters an inch, so columns stay where they are); which row it is, from where
// pdftotext -tsv puts its words.
std::vector<QStringList> Paginas(const QString& pdf) {
  std::vector<QStringList> paginas;
  const QStringList textos =
      Ejecutar(QStringLiteral("pdftotext"), {"-layout", "-fixed", "6", pdf, "-"}).split(QChar(12));
  std::map<int, std::vector<double>> alturas;  // page → the tops of its rows, top to bottom
  for (const QString& linea : Ejecutar(QStringLiteral("pdftotext"), {"-tsv", pdf, "-"}).split(QLatin1Char('\n'))) {
    const QStringList c = linea.split(QLatin1Char('\t'));
    if (c.size() < 12 || c[0] != QStringLiteral("4")) continue;  // one line of words
    std::vector<double>& tops = alturas[c[1].toInt()];
    const double top = c[7].toDouble();
    bool vista = false;
    for (const double t : tops) vista = vista || std::fabs(t - top) < 1;
    if (!vista) tops.push_back(top);
  }
  for (int p = 1; p <= static_cast<int>(alturas.size()); ++p) {
    std::vector<double> tops = alturas[p];
    std::sort(tops.begin(), tops.end());
    QStringList lineas;
    qsizetype sangria = 1000;
    for (const QString& l : textos.value(p - 1).split(QLatin1Char('\n'))) {
      if (Rtrim(l).isEmpty()) continue;
      lineas << Rtrim(l);
      sangria = std::min(sangria, l.size() - QString(l).remove(QRegularExpression(QStringLiteral("^ +"))).size());
    }
    EXPECT_EQ(lineas.size(), static_cast<qsizetype>(tops.size())) << "página " << p;
    QStringList filas;
    for (size_t i = 0; i < tops.size() && i < static_cast<size_t>(lineas.size()); ++i) {
      const double fila = (tops[i] - tops[0]) / kPaso;
      EXPECT_NEAR(fila, std::round(fila), 0.05) << "página " << p << ", fila fuera del paso";
      while (filas.size() < std::lround(fila)) filas << QString();
      filas << lineas[static_cast<qsizetype>(i)].mid(sangria);
    }
    paginas.push_back(filas);
  }
  return paginas;
}

QString PdfInfo(const QString& pdf, const QString& campo) {
  for (const QString& l : Ejecutar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
    if (l.startsWith(campo + QLatin1Char(':'))) return l.mid(campo.size() + 1).trimmed();
  return QStringLiteral("<sin %1>").arg(campo);
}

QStringList Recortadas(const QStringList& filas) {
  QStringList r;
  for (const QString& f : filas) r << Rtrim(f);
  return r;
}

class OrdenExamen : public EnCarpetaTemporal {
 protected:
  // Ten questions as a teacher writes them, with what the printout has to wrap: a field of 597
  // characters without a blank, lines of their own, and one question taller than a page.
  void SetUp() override {
    QByteArray largo(LongMaxTexto, 'x');
    QByteArray filas;
    for (int k = 0; k < 199; ++k) filas += "x\r\n";
    const QByteArray frase = "En un lugar de la Mancha, de cuyo nombre no quiero acordarme, no ha mucho tiempo que "
                             "viv\xed"
                             "a un hidalgo de los de lanza en astillero, adarga antigua, roc\xed"
                             "n flaco y galgo corredor.";
    QByteArray datos;
    for (int k = 1; k <= 10; ++k) {
      const QByteArray n = QByteArray::number(k);
      QByteArray enunciado = "\xbf"
                             "Pregunta n\xfamero " +
                             n + "?";
      if (k == 2) enunciado = largo;
      if (k == 3)
        enunciado = "Complete:\r\n\xab"
                    "Quien madruga\x85\xbb";
      if (k == 5) enunciado = frase + " " + frase;
      datos +=
          Registro(enunciado, k == 7 ? filas : "Correcta " + n, k == 4 ? frase : "Falsa uno " + n, "Falsa dos " + n);
    }
    Escribir(Ruta(QStringLiteral("Historia.pre")), datos);
    for (qsizetype k = 0; k < 10; ++k)
      regs.push_back(RegPregunta::DesdeBytes(datos.mid(k * LongRegistro, LongRegistro)));
  }

  Salida Hacer(const QStringList& opciones, const QString& pdf) {
    return ZorvalTemario(QStringList{QStringLiteral("examen")} + opciones +
                         QStringList{Ruta(QStringLiteral("Historia.pre")), pdf});
  }

  // Reads a whole exam back, model by model: its pages' headers, each question whole with its
  // right answer ("Correcta N") at the letter its key gives, and the key page's grid. The keys.
  std::vector<QString> Comprobar(const QString& pdf, int modelos, const QString& titulo = QStringLiteral("Historia")) {
    const QStringList paginas = Ejecutar(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}).split(QChar(12));
    // The key page, the last: a row of letters a model, in groups of five.
    const QStringList clave = paginas.value(paginas.size() - 2).split(QLatin1Char('\n'));
    EXPECT_TRUE(clave.value(0).startsWith(titulo)) << clave.value(0).toStdString();
    EXPECT_TRUE(clave.value(0).endsWith(QStringLiteral("Clave de los modelos"))) << clave.value(0).toStdString();
    std::vector<QString> claves;
    for (int m = 0; m < modelos; ++m) {
      QString letras;
      for (const QString& l : clave)
        if (l.startsWith(QStringLiteral("Modelo %1 ").arg(QChar(u'A' + m)))) letras = l.mid(9).remove(QLatin1Char(' '));
      EXPECT_EQ(letras.size(), 10) << "modelo " << m;
      claves.push_back(letras);
    }
    int p = 0;
    for (int m = 0; m < modelos; ++m) {
      const QChar letra(u'A' + m);
      SCOPED_TRACE(QStringLiteral("modelo %1").arg(letra).toStdString());
      QString texto;
      const int primera = p;
      do {
        const QString pagina = paginas.value(p);
        EXPECT_TRUE(pagina.startsWith(titulo)) << pagina.left(100).toStdString();
        EXPECT_TRUE(pagina.section(QLatin1Char('\n'), 0, 0)
                        .contains(QStringLiteral("Modelo %1   Página %2 de ").arg(letra).arg(p - primera + 1)));
        EXPECT_EQ(pagina.contains(QStringLiteral("Nombre: ___")), p == primera);
        EXPECT_EQ(pagina.contains(QStringLiteral("Grupo: ___")), p == primera);
        EXPECT_EQ(pagina.contains(QStringLiteral("cada fallo resta 0,5")), p == primera);
        texto += pagina.section(QLatin1Char('\n'), 1) + QLatin1Char('\n');
        ++p;
      } while (p < paginas.size() && !paginas.value(p).contains(QStringLiteral("Nombre: ___")) &&
               !paginas.value(p).contains(QStringLiteral("Hoja de respuestas")));
      // Each question's right answer, "Correcta N", at its key's letter; one question's right
      // answer is rows of x.
      int sinCorrecta = 0;
      for (int k = 1; k <= 10; ++k) {
        const QRegularExpression pregunta(QStringLiteral("(?ms)^%1- (.*?)(^\\d+- |\\z)").arg(k));
        const QString bloque = pregunta.match(texto).captured(1);
        const auto c = QRegularExpression(QStringLiteral("(?m)^ +([ABC])- Correcta")).match(bloque);
        if (!c.hasMatch()) {
          ++sinCorrecta;
          continue;
        }
        EXPECT_EQ(c.captured(1), QString(claves[static_cast<size_t>(m)].at(k - 1))) << "pregunta " << k;
      }
      EXPECT_EQ(sinCorrecta, 1);
    }
    // Then a sheet a model, then the key.
    for (int m = 0; m < modelos; ++m) {
      const QString hoja = paginas.value(p + m);
      EXPECT_TRUE(hoja.contains(QStringLiteral("Hoja de respuestas"))) << hoja.left(200).toStdString();
      EXPECT_TRUE(hoja.contains(QStringLiteral("Modelo %1").arg(QChar(u'A' + m))));
    }
    EXPECT_EQ(p + modelos, paginas.size() - 2);
    return claves;
  }

  std::vector<RegPregunta> regs;
};

quint64 SemillaDicha(const Salida& s) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("con --semilla=(\\d+) salen los mismos")).match(s.salida);
  return m.hasMatch() ? m.captured(1).toULongLong() : 0;
}

// Three models on A4: compact pages with their headers, each question's right answer where its
// key says, one sheet a model, the keys on one page; the seed it names makes them again, on
// Letter too; no letter carries more than half of a model's right answers.
TEST_F(OrdenExamen, ModelosCompactosConSuHojaYLaClave) {
  const QString pdf = Ruta(QStringLiteral("examen.pdf"));
  const Salida s = Hacer({QStringLiteral("--modelos=3")}, pdf);
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.error, QString());
  EXPECT_TRUE(s.salida.startsWith(pdf + QStringLiteral(" escrito: modelos A a C de 10 preguntas, sus hojas de "
                                                       "respuestas y la clave al final; la clave para corregir va "
                                                       "dentro del PDF.")))
      << s.salida.toStdString();
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Historia (modelos A a C)"));
  const std::vector<QString> claves = Comprobar(pdf, 3);
  ASSERT_EQ(claves.size(), 3u);
  for (const QString& c : claves)
    for (const QChar l : {QChar(u'A'), QChar(u'B'), QChar(u'C')}) EXPECT_LE(c.count(l), 5) << c.toStdString();

  const quint64 semilla = SemillaDicha(s);
  ASSERT_NE(semilla, 0u) << s.salida.toStdString();
  const QString carta = Ruta(QStringLiteral("carta.pdf"));
  // Options before the order and values apart from their names, as the tool takes them elsewhere.
  const Salida otra =
      ZorvalTemario({QStringLiteral("--modelos"), QStringLiteral("3"), QStringLiteral("examen"),
                     QStringLiteral("--papel"), QStringLiteral("carta"), QStringLiteral("--semilla=%1").arg(semilla),
                     Ruta(QStringLiteral("Historia.pre")), carta});
  ASSERT_EQ(otra.estado, 0) << otra.error.toStdString();
  EXPECT_EQ(SemillaDicha(otra), semilla);
  EXPECT_EQ(PdfInfo(carta, QStringLiteral("Page size")), QStringLiteral("612 x 792 pts (letter)"));
  EXPECT_EQ(Comprobar(carta, 3), claves);
}

// The syllabus's order kept with --mismo-orden, the title given, and a name in capitals
// losing its ".PRE" all the same.
TEST_F(OrdenExamen, MismoOrdenYTitulo) {
  ASSERT_TRUE(QFile::rename(Ruta(QStringLiteral("Historia.pre")), Ruta(QStringLiteral("Historia.PRE"))));
  const QString pdf = Ruta(QStringLiteral("examen.pdf"));
  Salida s = ZorvalTemario({QStringLiteral("examen"), QStringLiteral("--modelos=2"), QStringLiteral("--mismo-orden"),
                            Ruta(QStringLiteral("Historia.PRE")), pdf});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  Comprobar(pdf, 2);
  const QString texto = Ejecutar(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
  EXPECT_FALSE(texto.contains(QStringLiteral(".PRE")));
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("(?m)^ *4- Complete el refrán|^ *3- Complete:"))));
  s = ZorvalTemario({QStringLiteral("examen"), QStringLiteral("--titulo=Examen de Historia, 2º"),
                     QStringLiteral("--reemplazar"), Ruta(QStringLiteral("Historia.PRE")), pdf});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  Comprobar(pdf, 1, QStringLiteral("Examen de Historia, 2º"));
}

// Compact: the ten questions of the example on one or two pages a model, thirty on at most four.
TEST_F(OrdenExamen, PaginasDeDiezYTreintaPreguntas) {
  const QString ejemplo = QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre");
  QByteArray datos = Contenido(ejemplo);
  Escribir(Ruta(QStringLiteral("t.pre")), datos + datos + datos);
  for (const auto& [temario, maximo] : {std::pair{ejemplo, 2}, std::pair{Ruta(QStringLiteral("t.pre")), 4}}) {
    const QString pdf = Ruta(QStringLiteral("e.pdf"));
    const Salida s = ZorvalTemario({QStringLiteral("examen"), QStringLiteral("--reemplazar"), temario, pdf});
    ASSERT_EQ(s.estado, 0) << s.error.toStdString();
    // The model's pages, then its sheet and the key.
    EXPECT_LE(PdfInfo(pdf, QStringLiteral("Pages")).toInt() - 2, maximo) << temario.toStdString();
  }
}

// Questions go to the next page rather than be cut; one taller than a page runs on; one that
// fills the rest of a page exactly stays on it.
TEST(Paginar, UnaPreguntaQueCabeNoSeCorta) {
  using T = ::Examen::Tramo;
  const struct {
    std::vector<int> altos;
    int filas, primera;
    std::vector<std::vector<std::tuple<int, int, int>>> esperado;
  } casos[] = {
      {{40, 15, 30, 100, 10},
       60,
       -1,
       {{{0, 0, 40}, {1, 0, 15}}, {{2, 0, 30}}, {{3, 0, 60}}, {{3, 60, 100}, {4, 0, 10}}}},
      {{2, 2}, 4, -1, {{{0, 0, 2}, {1, 0, 2}}}},
      {{3, 3}, 6, 3, {{{0, 0, 3}}, {{1, 0, 3}}}},
  };
  for (const auto& c : casos) {
    const auto paginas = ::Examen::Paginar(c.altos, c.filas, c.primera);
    ASSERT_EQ(paginas.size(), c.esperado.size());
    for (size_t p = 0; p < paginas.size(); ++p) {
      ASSERT_EQ(paginas[p].size(), c.esperado[p].size()) << "página " << p + 1;
      for (size_t i = 0; i < paginas[p].size(); ++i) {
        const T& t = paginas[p][i];
        EXPECT_EQ(std::make_tuple(t.pregunta, t.desde, t.hasta), c.esperado[p][i]) << "página " << p + 1;
      }
    }
  }
}

// A header row is the page's width exactly, whatever the title's length.
TEST(Examen, LaCabeceraEsDelAnchoDeLaPagina) {
  for (const int largo : {1, 40, 200}) {
    const QString fila = ::Examen::Cabecera(QString(largo, QLatin1Char('x')), u'B', 12, 13).front();
    EXPECT_EQ(fila.size(), Hoja::kColumnas) << largo;
    EXPECT_TRUE(fila.endsWith(QStringLiteral("  Modelo B   Página 12 de 13"))) << fila.toStdString();
  }
}

// Keys that need a second page: the last question is on it.
TEST(Examen, LaUltimaPaginaDeClave) {
  const int filas = 20;
  // How many questions one key page of 3 models holds, found by growing the exam.
  int cabe = 1;
  while (
      ::Examen::PaginasDeClave(QStringLiteral("T"), std::vector<QString>(3, QString(cabe + 1, u'A')), filas).size() ==
      1)
    ++cabe;
  std::vector<QString> claves(3, QString(cabe, u'A'));
  for (QString& c : claves) c += QLatin1Char('C');
  const auto paginas = ::Examen::PaginasDeClave(QStringLiteral("T"), claves, filas);
  ASSERT_EQ(paginas.size(), 2);
  EXPECT_TRUE(paginas[1].join(QLatin1Char('\n')).contains(QString::number(cabe + 1)))
      << paginas[1].join('\n').toStdString();
  EXPECT_TRUE(paginas[1].join(QLatin1Char('\n')).contains(QStringLiteral("Modelo C C")));
  for (const QStringList& p : paginas) EXPECT_LE(p.size(), filas);
}

// A written-down seed gives the same draws on any machine, from the generator's high bits.
TEST(Examen, LaSemillaDaSiempreElMismoSorteo) {
  SorteoSembrado sorteo(20270105);
  QString veinte;
  for (int k = 0; k < 20; ++k) veinte += QChar(u'0' + sorteo.Posicion());
  EXPECT_EQ(veinte, QStringLiteral("31213322333113333332"));
}

// What cannot be read as a syllabus, or written as the exam, is said with the tool's statuses
// and leaves nothing behind; a reader-less pipe does not hold it up.
TEST_F(OrdenExamen, LosFallosSeDicenYNoDejanNada) {
  Escribir(Ruta(QStringLiteral("vacio.pre")), "");
  Escribir(Ruta(QStringLiteral("corto.pre")), Registro("P").left(2000));
  Escribir(Ruta(QStringLiteral("foto.pre")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\0'));
  Escribir(Ruta(QStringLiteral("ya.pdf")), "viejo");
  QDir().mkdir(Ruta(QStringLiteral("carpeta")));
  ASSERT_EQ(::mkfifo(Ruta(QStringLiteral("tubo")).toLocal8Bit().constData(), 0600), 0);
  const QStringList antes = Listado(dir.path());
  const struct {
    QStringList args;
    int estado;
    QString mensaje;
  } casos[] = {
      {{"vacio.pre", "x.pdf"},
       1,
       "vacio.pre no es un temario: no tiene ninguna pregunta completa. No se ha escrito nada."},
      {{"corto.pre", "x.pdf"}, 1, "corto.pre no es un temario: no tiene ninguna pregunta completa."},
      {{"foto.pre", "x.pdf"}, 1, "foto.pre no es un temario como lo escribe ZORVAL"},
      {{"carpeta", "x.pdf"}, 3, "no se ha podido leer carpeta: es una carpeta"},
      {{"falta.pre", "x.pdf"}, 3, "no se ha podido leer falta.pre"},
      {{"Historia.pre", "carpeta"}, 3, "no se ha podido escribir carpeta: "},
      {{"Historia.pre", "tubo"}, 3, "no se ha podido escribir tubo: nadie lee de esa tubería."},
      {{"Historia.pre", "/dev/full"}, 3, "no se ha podido escribir /dev/full: Disco lleno."},
      {{"Historia.pre", "no-hay/x.pdf"}, 3, "no se ha podido escribir no-hay/x.pdf"},
      {{"Historia.pre", "ya.pdf"}, 4, "ya.pdf ya existe; no se ha tocado. Use --reemplazar para escribir encima."},
      {{"Historia.pre", "Historia.pre", "--reemplazar"},
       2,
       "Historia.pre es el temario; el examen no se escribe encima."},
      {{"Historia.pre"}, 2, "examen necesita TEMARIO.pre y EXAMEN.pdf."},
      {{"--modelos=27", "Historia.pre", "x.pdf"}, 2, "el número de modelos ha de ser de 1 a 26, no «27»."},
      {{"--modelos=0", "Historia.pre", "x.pdf"}, 2, "el número de modelos ha de ser de 1 a 26, no «0»."},
      {{"--papel=a5", "Historia.pre", "x.pdf"}, 2, "el papel ha de ser a4 o carta, no «a5»."},
      {{"--semilla=-1", "Historia.pre", "x.pdf"}, 2, "la semilla ha de ser un número entero"},
      {{"--semilla=18446744073709551616", "Historia.pre", "x.pdf"}, 2, "la semilla ha de ser un número entero"},
  };
  for (const auto& c : casos) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(ZORVAL_TEMARIO), QStringList{QStringLiteral("examen")} + c.args);
    ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString() << ": no acaba";
    const QString error = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), c.estado) << c.args.join(' ').toStdString() << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("zorval-temario: ") + c.mensaje)) << error.toStdString();
    EXPECT_EQ(Listado(dir.path()), antes) << c.args.join(' ').toStdString();
  }
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("ya.pdf"))), "viejo");
  ASSERT_EQ(Hacer({QStringLiteral("--reemplazar")}, Ruta(QStringLiteral("ya.pdf"))).estado, 0);
  EXPECT_TRUE(Contenido(Ruta(QStringLiteral("ya.pdf"))).startsWith("%PDF-"));
}

// A disk that fills while the PDF is written: the message, and nothing left on it.
TEST_F(OrdenExamen, UnDiscoLlenoNoDejaNadaAMedias) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin espacios de nombres de usuario";
  QDir().mkdir(Ruta(QStringLiteral("disco")));
  const QString orden = QStringLiteral(
      "mount -t tmpfs -o size=16k tmpfs \"$1\" && \"$2\" examen --modelos=26 \"$3\" \"$1/e.pdf\"; e=$?; ls -A \"$1\"; exit $e");
  const Salida s = ZorvalTemario(
      {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), orden, QStringLiteral("sh"),
       Ruta(QStringLiteral("disco")), QStringLiteral(ZORVAL_TEMARIO), Ruta(QStringLiteral("Historia.pre"))},
      {}, QStringLiteral("unshare"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_TRUE(s.error.contains(QStringLiteral("Disco lleno. No se ha escrito nada."))) << s.error.toStdString();
  EXPECT_EQ(s.salida, QString());  // the folder is empty
}

// The PDF's libraries are the exam's alone: the other orders load no Qt Gui, and the module
// is taken from beside the executable, not from where the tool is run.
TEST_F(OrdenExamen, SoloElExamenCargaElModuloDelPdf) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
  p.setProcessEnvironment(e);
  p.start(QStringLiteral(ZORVAL_TEMARIO), {QStringLiteral("comprobar"), Ruta(QStringLiteral("Historia.pre"))});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString cargadas = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(cargadas.contains(QStringLiteral("libQt6Core"))) << "LD_DEBUG no dice nada";
  EXPECT_FALSE(cargadas.contains(QStringLiteral("libQt6Gui")));
  EXPECT_FALSE(cargadas.contains(QLatin1String(ModuloExamen::kArchivo)));

  // A tool alone in its folder, run from a folder with the module: it does not take that one.
  QDir().mkdir(Ruta(QStringLiteral("sola")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVAL_TEMARIO), Ruta(QStringLiteral("sola/zorval-temario"))));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(ZORVAL_TEMARIO)).path() + QStringLiteral("/libzorval-examen.so"),
                          Ruta(QStringLiteral("libzorval-examen.so"))));
  QProcess sola;
  sola.setWorkingDirectory(dir.path());
  sola.start(Ruta(QStringLiteral("sola/zorval-temario")),
             {QStringLiteral("examen"), QStringLiteral("Historia.pre"), QStringLiteral("x.pdf")});
  ASSERT_TRUE(sola.waitForFinished(20000));
  EXPECT_EQ(sola.exitCode(), 3);
  EXPECT_TRUE(QString::fromUtf8(sola.readAllStandardError())
                  .contains(QStringLiteral("falta libzorval-examen.so junto a zorval-temario")));
  EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("x.pdf"))));
}

}  // namespace
