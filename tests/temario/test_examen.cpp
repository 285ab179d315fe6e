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

  // Reads a whole exam back: every model's pages, as the printout lays them out for the draw
  // its key gives, and the keys. The letters of each model's key, question by question.
  std::vector<QString> Comprobar(const QString& pdf, int modelos, double altoMm) {
    const std::vector<QStringList> paginas = Paginas(pdf);
    // Rows of a sixth of an inch between the margins of 15 mm, less the header's.
    const int cuerpo = static_cast<int>((altoMm - 2 * 15) / 25.4 * 6) - ::Examen::kFilasCabecera;
    // The keys: the last page of each model, one a model.
    std::vector<QString> claves;
    const size_t deModelos = paginas.size() - static_cast<size_t>(modelos);
    for (int m = 0; m < modelos; ++m) {
      const QStringList& c = paginas[deModelos + static_cast<size_t>(m)];
      EXPECT_TRUE(c.value(0).startsWith(QStringLiteral("Historia "))) << c.value(0).toStdString();
      EXPECT_TRUE(c.value(0).endsWith(QStringLiteral("Clave del modelo ") + QChar(u'A' + m)))
          << c.value(0).toStdString();
      QString letras;
      for (int k = 1; k <= 10; ++k) {
        const QString fila = c.value(1 + k);
        EXPECT_TRUE(fila.startsWith(QString::number(k).rightJustified(2) + QLatin1Char('-'))) << fila.toStdString();
        letras += fila.right(1);
      }
      claves.push_back(letras);
    }
    // The models, page by page: whole questions, as the printout makes their rows.
    size_t p = 0;
    for (int m = 0; m < modelos; ++m) {
      const QChar letra(u'A' + m);
      SCOPED_TRACE(QStringLiteral("modelo %1").arg(letra).toStdString());
      std::vector<QStringList> preguntas;
      for (int k = 0; k < 10; ++k) {
        const qint16 pos = static_cast<qint16>(claves[static_cast<size_t>(m)].at(k).unicode() - u'A' + 1);
        preguntas.push_back(
            Recortadas(Hoja::FilasDePregunta(static_cast<qint16>(k + 1), regs[static_cast<size_t>(k)], pos)));
      }
      int k = 0, r = 0;  // the next row: row r of question k
      const size_t primera = p;
      int numPaginas = 0;
      while (k < 10 && p < deModelos) {
        const QStringList& pagina = paginas[p++];
        ++numPaginas;
        const QStringList cuerpoVisto = pagina.mid(::Examen::kFilasCabecera);
        EXPECT_LE(cuerpoVisto.size(), cuerpo);
        EXPECT_TRUE(pagina.value(0).startsWith(QStringLiteral("Historia "))) << pagina.value(0).toStdString();
        EXPECT_TRUE(pagina.value(0).contains(QStringLiteral("Modelo %1   Página %2 de ").arg(letra).arg(numPaginas)))
            << pagina.value(0).toStdString();
        EXPECT_TRUE(pagina.value(1).startsWith(QStringLiteral("Nombre: ___"))) << pagina.value(1).toStdString();
        EXPECT_TRUE(pagina.value(1).contains(QStringLiteral("Fecha: ___"))) << pagina.value(1).toStdString();
        EXPECT_EQ(pagina.value(2), QString());
        int i = 0;
        while (i < cuerpoVisto.size() && k < 10) {
          const QStringList resto = preguntas[static_cast<size_t>(k)].mid(r);
          const QStringList aqui = cuerpoVisto.mid(i, resto.size());
          if (aqui.size() == resto.size() || i + resto.size() <= cuerpo) {
            // Whole on this page, the blank rows at its end perhaps past the page's last drawing.
            EXPECT_EQ(aqui, resto.mid(0, aqui.size())) << "pregunta " << k + 1;
            for (const QString& f : resto.mid(aqui.size()))
              EXPECT_EQ(f, QString()) << "pregunta " << k + 1 << " cortada";
            i += static_cast<int>(resto.size());
            ++k;
            r = 0;
          } else {
            // Cut by the page's end: only a question taller than a page.
            EXPECT_GT(preguntas[static_cast<size_t>(k)].size(), cuerpo) << "pregunta " << k + 1 << " cortada";
            EXPECT_EQ(aqui, resto.mid(0, aqui.size())) << "pregunta " << k + 1;
            for (const QString& f : resto.mid(aqui.size(), cuerpo - i - aqui.size())) EXPECT_EQ(f, QString());
            r += cuerpo - i;
            i = cuerpo;
          }
        }
        // A page ends before a question only when that question does not fit on what is left.
        if (k < 10 && r == 0 && i < cuerpo) {
          EXPECT_GT(preguntas[static_cast<size_t>(k)].size(), cuerpo - i) << "página acabada antes de tiempo";
        }
      }
      EXPECT_EQ(k, 10);
      for (size_t q = primera; q < p; ++q)
        EXPECT_TRUE(paginas[q].value(0).endsWith(QStringLiteral(" de %1").arg(numPaginas)))
            << paginas[q].value(0).toStdString();
    }
    EXPECT_EQ(p, deModelos);
    return claves;
  }

  std::vector<RegPregunta> regs;
};

quint64 SemillaDicha(const Salida& s) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("con --semilla=(\\d+) salen los mismos")).match(s.salida);
  return m.hasMatch() ? m.captured(1).toULongLong() : 0;
}

// Three models on A4: each is the printout row for row for its own draw, its key names that
// draw, no question is cut where it fits a page, every page has its header; the seed it names
// makes them again, on Letter too.
TEST_F(OrdenExamen, CadaModeloEsLaImpresionDeSuSorteoConSuClave) {
  const QString pdf = Ruta(QStringLiteral("examen.pdf"));
  const Salida s = Hacer({QStringLiteral("--modelos=3")}, pdf);
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.error, QString());
  EXPECT_TRUE(
      s.salida.startsWith(pdf + QStringLiteral(" escrito: modelos A a C de 10 preguntas, con sus claves al final.")))
      << s.salida.toStdString();
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Examen de Historia (modelos A a C)"));
  const std::vector<QString> claves = Comprobar(pdf, 3, 297);
  ASSERT_EQ(claves.size(), 3u);

  // The draws are the seed's, model after model.
  const quint64 semilla = SemillaDicha(s);
  ASSERT_NE(semilla, 0u) << s.salida.toStdString();
  SorteoSembrado sorteo(semilla);
  for (const QString& clave : claves)
    for (const QChar c : clave) EXPECT_EQ(c, QChar(u'A' + sorteo.Posicion() - 1));

  const QString carta = Ruta(QStringLiteral("carta.pdf"));
  // Options before the order and values apart from their names, as the tool takes them elsewhere.
  const Salida otra =
      ZorvalTemario({QStringLiteral("--modelos"), QStringLiteral("3"), QStringLiteral("examen"),
                     QStringLiteral("--papel"), QStringLiteral("carta"), QStringLiteral("--semilla=%1").arg(semilla),
                     Ruta(QStringLiteral("Historia.pre")), carta});
  ASSERT_EQ(otra.estado, 0) << otra.error.toStdString();
  EXPECT_EQ(SemillaDicha(otra), semilla);
  EXPECT_EQ(PdfInfo(carta, QStringLiteral("Page size")), QStringLiteral("612 x 792 pts (letter)"));
  EXPECT_EQ(Comprobar(carta, 3, 279.4), claves);
}

// 26 models, A to Z, with the program's letters in every place over them all.
TEST_F(OrdenExamen, VeintiseisModelosDeLaAALaZ) {
  const QString pdf = Ruta(QStringLiteral("examen.pdf"));
  const Salida s = Hacer({QStringLiteral("--modelos=26"), QStringLiteral("--semilla=7")}, pdf);
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  const std::vector<QString> claves = Comprobar(pdf, 26, 297);
  ASSERT_EQ(claves.size(), 26u);
  QString todas;
  for (const QString& c : claves) todas += c;
  for (const QChar l : {QChar(u'A'), QChar(u'B'), QChar(u'C')})
    EXPECT_GT(todas.count(l), 40) << QString(l).toStdString();
}

// Questions go to the next page rather than be cut; one taller than a page runs on.
TEST(Paginar, UnaPreguntaQueCabeNoSeCorta) {
  using T = ::Examen::Tramo;
  const auto paginas = ::Examen::Paginar({40, 15, 30, 100, 10}, 60);
  const std::vector<std::vector<std::tuple<int, int, int>>> esperado = {
      {{0, 0, 40}, {1, 0, 15}}, {{2, 0, 30}}, {{3, 0, 60}}, {{3, 60, 100}, {4, 0, 10}}};
  ASSERT_EQ(paginas.size(), esperado.size());
  for (size_t p = 0; p < paginas.size(); ++p) {
    ASSERT_EQ(paginas[p].size(), esperado[p].size()) << "página " << p + 1;
    for (size_t i = 0; i < paginas[p].size(); ++i) {
      const T& t = paginas[p][i];
      EXPECT_EQ(std::make_tuple(t.pregunta, t.desde, t.hasta), esperado[p][i]) << "página " << p + 1;
    }
  }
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
