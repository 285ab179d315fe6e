// SPDX-License-Identifier: GPL-3.0-or-later
// The printout on a real printer queue: a private cupsd with a PDF queue as the default
// printer, the real main window printing in a child process, the PDF read back.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"

namespace {
struct Resultado {
  int codigo = -1;
  QString salida;
  QString errores;
};

Resultado Ejecutar(const QString& programa, const QStringList& args, const QProcessEnvironment& entorno,
                   int segundos = 60) {
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.start(programa, args);
  Resultado r;
  if (!p.waitForStarted(10000)) {
    r.errores = programa + QStringLiteral(": ") + p.errorString();
    return r;
  }
  if (!p.waitForFinished(segundos * 1000)) {
    p.kill();
    p.waitForFinished();
    r.errores = programa + QStringLiteral(": no terminó a tiempo");
  } else if (p.exitStatus() == QProcess::NormalExit) {
    r.codigo = p.exitCode();
  }
  r.salida = QString::fromUtf8(p.readAllStandardOutput());
  r.errores += QString::fromUtf8(p.readAllStandardError());
  return r;
}

// One line of text on a page, as the PDF places it (points from the top left corner).
struct LineaPdf {
  double y;
  QString texto;
  double izquierda = 0, derecha = 0, abajo = 0;
};

struct PaginaPdf : std::vector<LineaPdf> {
  double ancho = 0, alto = 0;
};

// The lines of each page, from pdftotext's word boxes.
std::vector<PaginaPdf> LineasDelPdf(const QString& xhtml) {
  std::vector<PaginaPdf> paginas;
  QXmlStreamReader x(xhtml);
  LineaPdf actual{};
  const auto valor = [&](const char* nombre) { return x.attributes().value(QLatin1String(nombre)).toDouble(); };
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) {
      if (x.isEndElement() && x.name() == u"line") paginas.back().push_back(actual);
      continue;
    }
    if (x.name() == u"page") {
      paginas.emplace_back();
      paginas.back().ancho = valor("width");
      paginas.back().alto = valor("height");
    } else if (x.name() == u"line") {
      actual = {valor("yMin"), {}, valor("xMin"), valor("xMax"), valor("yMax")};
    } else if (x.name() == u"word") {
      if (!actual.texto.isEmpty()) actual.texto += QLatin1Char(' ');
      actual.texto += x.readElementText();
    }
  }
  return paginas;
}

// The printable area that the queue's PPD gives for paper of this size, as margins in points
// (left, top, right, bottom); empty if the PPD has no such paper.
std::vector<double> MargenesDelPpd(const QString& ppd, double ancho, double alto) {
  QFile f(ppd);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString texto = QString::fromLatin1(f.readAll());
  const QRegularExpression papel(QStringLiteral("^\\*PaperDimension ([^/.:]+)/[^:]*: \"([\\d.]+) ([\\d.]+)\""),
                                 QRegularExpression::MultilineOption);
  for (auto m = papel.globalMatch(texto); m.hasNext();) {
    const auto p = m.next();
    if (std::abs(p.captured(2).toDouble() - ancho) > 1 || std::abs(p.captured(3).toDouble() - alto) > 1) continue;
    const QRegularExpression area(
        QStringLiteral("^\\*ImageableArea %1/[^:]*: \"([\\d.]+) ([\\d.]+) ([\\d.]+) ([\\d.]+)\"")
            .arg(QRegularExpression::escape(p.captured(1))),
        QRegularExpression::MultilineOption);
    const auto a = area.match(texto);
    if (!a.hasMatch()) return {};
    const double llx = a.captured(1).toDouble(), lly = a.captured(2).toDouble();
    const double urx = a.captured(3).toDouble(), ury = a.captured(4).toDouble();
    return {llx, alto - ury, ancho - urx, lly};
  }
  return {};
}

// Printed rows of a text as a reader expects them: a CR, or CR LF, ends a row.
QStringList Filas(QString texto) {
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  return texto.split(QChar(13));
}

// Blanks do not show on paper: words separated by one blank, as pdftotext gives them.
QString Palabras(const QString& s) { return s.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' ')); }

class ColaReal : public Banco {
 protected:
  ~ColaReal() override {
    if (cupsIniciado_) Ejecutar(QStringLiteral("bash"), {CUPS_PRIVADO, "parar", cups_.path()}, Entorno());
  }

  QProcessEnvironment Entorno() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("CUPS_SERVER"), cups_.filePath(QStringLiteral("cups.sock")));
    // A default printer named in the machine's or the user's lpoptions must not be taken.
    e.insert(QStringLiteral("CUPS_SERVERROOT"), cups_.path());
    e.insert(QStringLiteral("HOME"), cups_.path());
    return e;
  }

  // tipo: "generica" (cups-filters' PDF printer) or "cups-pdf" (the desktop's PDF printer);
  // papel: the queue's default paper, or "" for its PPD's.
  void IniciarCups(const QString& tipo = QStringLiteral("generica"), const QString& papel = {}) {
    ASSERT_TRUE(cups_.isValid());
    QStringList args{CUPS_PRIVADO, "iniciar", cups_.path(), tipo};
    if (!papel.isEmpty()) args << papel;
    const Resultado r = Ejecutar(QStringLiteral("bash"), args, Entorno());
    cupsIniciado_ = true;
    ASSERT_EQ(r.codigo, 0) << "no se pudo iniciar el CUPS privado: " << r.errores.toStdString();
  }

  // Prints a syllabus from the main window in a child process with this environment.
  // The printing module is the build's, unless moduloJunto: then the child's own folder's.
  QJsonObject Imprimir(const QString& temario, const QProcessEnvironment& entorno,
                       const QString& programa = IMPRIMIR_EN_COLA, bool moduloJunto = false) {
    QStringList args{carpeta.path(), temario};
    if (!moduloJunto) args << QStringLiteral("--modulo") << QFileInfo(MODULO_IMPRESORA).absolutePath();
    const Resultado r = Ejecutar(programa, args, entorno);
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.salida.toUtf8()).object();
    EXPECT_FALSE(o.isEmpty()) << r.salida.toStdString() << r.errores.toStdString();
    EXPECT_TRUE(o.value("elegido").toBool());
    return o;
  }

  QString PdfImpreso() {
    const Resultado r = Ejecutar(QStringLiteral("bash"), {CUPS_PRIVADO, "esperar", cups_.path()}, Entorno());
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    return r.salida.trimmed();
  }

  QString Salida() const { return cups_.filePath(QStringLiteral("out/job.pdf")); }

  QTemporaryDir cups_{QDir::tempPath() + QStringLiteral("/zorval-cups-XXXXXX")};
  bool cupsIniciado_ = false;
};

QStringList Textos(const QJsonArray& mensajes) {
  QStringList t;
  for (const auto& m : mensajes)
    t << QString::number(m.toObject().value("estilo").toInt()) + QLatin1Char(' ') +
             m.toObject().value("texto").toString();
  return t;
}
}  // namespace

// The paper a printout is read on: the generic PDF printer and the desktop's PDF printer
// (cups-pdf, whose printable area is the whole sheet), on A4 and on Letter.
struct Papel {
  const char* cola;
  const char* papel;
  double ancho, alto;  // points
};

void PrintTo(const Papel& p, std::ostream* os) { *os << p.cola << ' ' << p.papel; }

class ColaRealPapel : public ColaReal, public ::testing::WithParamInterface<Papel> {};

TEST_P(ColaRealPapel, DiezPreguntasLleganAlPapelEnterasYLegibles) {
  const Papel papel = GetParam();
  std::vector<RegPregunta> v;
  for (int k = 1; k <= 10; ++k)
    v.push_back(Pregunta(QStringLiteral("¿Qué año es el número %1?").arg(k), QStringLiteral("El año %1").arg(1490 + k),
                         QStringLiteral("Ningún año"), QStringLiteral("Mañana")));
  // A long statement that wraps, and an answer with a typed line break.
  v[3].Enunciado = RegPregunta::Ajustar(QString(QStringLiteral("Una pregunta bastante larga ")).repeated(20));
  v[6].Falsa2 = RegPregunta::Ajustar(QStringLiteral("Primera línea\r\nSegunda línea"));
  // The widest row of ten questions: "10-" and 75 characters without a blank; and rows of
  // 76 characters after it.
  v[9].Enunciado = RegPregunta::Ajustar(QString(597, QLatin1Char('x')));
  CrearTemario(QStringLiteral("Historia.pre"), v);
  IniciarCups(QLatin1String(papel.cola), QLatin1String(papel.papel));

  const QJsonObject informe = Imprimir(QStringLiteral("Historia.pre"), Entorno());
  EXPECT_EQ(Textos(informe.value("mensajes").toArray()),
            QStringList{QStringLiteral("33 ") + Texto(31) + QStringLiteral(" HISTORIA.PRE?")});
  EXPECT_FALSE(informe.value("ranuraAbierta").toBool());
  EXPECT_EQ(informe.value("ultimoLeido").toInt(), 10);

  // Every row the program sent, blank rows included, in order.
  QStringList filas;
  for (const auto& l : informe.value("lineas").toArray()) filas += Filas(l.toString());
  ASSERT_EQ(informe.value("lineas").toArray().size(), 50);

  const QString pdf = PdfImpreso();
  ASSERT_FALSE(pdf.isEmpty());
  // The job goes by the syllabus's name: the desktop's PDF printer names its file after it.
  if (QLatin1String(papel.cola) == QLatin1String("cups-pdf"))
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QLatin1String("Historia"))) << pdf.toStdString();
  const Resultado texto = Ejecutar(QStringLiteral("pdftotext"), {"-bbox-layout", pdf, "-"}, Entorno());
  ASSERT_EQ(texto.codigo, 0) << texto.errores.toStdString();
  const auto paginas = LineasDelPdf(texto.salida);
  ASSERT_GE(paginas.size(), 2u) << "ten questions fill more than one page";
  EXPECT_NEAR(paginas[0].ancho, papel.ancho, 1);
  EXPECT_NEAR(paginas[0].alto, papel.alto, 1);

  // Margins of 20 mm on the left and 15 mm elsewhere, or the printer's own where larger.
  const std::vector<double> ppd =
      MargenesDelPpd(cups_.filePath(QStringLiteral("ppd/Prueba.ppd")), paginas[0].ancho, paginas[0].alto);
  ASSERT_EQ(ppd.size(), 4u) << "paper " << paginas[0].ancho << " x " << paginas[0].alto << " is not the queue's";
  constexpr double mm = 72 / 25.4;
  const double izquierda = std::max(20 * mm, ppd[0]), areaArriba = std::max(15 * mm, ppd[1]);
  const double areaDerecha = paginas[0].ancho - std::max(15 * mm, ppd[2]);
  const double areaAbajo = paginas[0].alto - std::max(15 * mm, ppd[3]);
  // 10 point monospaced: 12 characters an inch; 6 rows an inch.
  constexpr double kAnchoLetra = 72.0 / 12;

  const Resultado fuentes = Ejecutar(QStringLiteral("pdffonts"), {pdf}, Entorno());
  const QStringList nombres = fuentes.salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(nombres.isEmpty()) << fuentes.salida.toStdString();
  for (const QString& f : nombres)
    EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("^\\S*Mono"), QRegularExpression::CaseInsensitiveOption)))
        << f.toStdString();

  // Rows sit on one grid of equal steps from the top of each page; a page holds the same
  // number of rows, and the next row begins the next page. The step is taken from the first
  // two rows with text, which lie nine blank rows apart.
  std::vector<int> conTexto;
  for (int f = 0; f < filas.size(); ++f)
    if (!Palabras(filas[f]).isEmpty()) conTexto.push_back(f);
  ASSERT_GE(paginas[0].size(), 2u);
  ASSERT_EQ(conTexto[1], 10);
  const double arriba = paginas[0][0].y;
  const double paso = (paginas[0][1].y - arriba) / (conTexto[1] - conTexto[0]);
  ASSERT_GT(paso, 0);
  // Rows per page: where the second page's first row falls in what was sent.
  const int porPagina = conTexto[paginas[0].size()] - static_cast<int>(std::lround((paginas[1][0].y - arriba) / paso));
  ASSERT_GT(porPagina, 0);
  // Pages are filled: no room for one more row (the printer rounds its area to points).
  EXPECT_LE(porPagina * 72.0 / 6, areaAbajo - areaArriba + 0.5);
  EXPECT_GT((porPagina + 1) * 72.0 / 6, areaAbajo - areaArriba - 2);
  QStringList vistas;
  QStringList esperadas;
  for (size_t p = 0; p < paginas.size(); ++p) {
    for (const LineaPdf& l : paginas[p]) {
      const double fila = (l.y - arriba) / paso;
      ASSERT_NEAR(fila, std::round(fila), 0.01) << "row off the grid on page " << p + 1;
      const int global = static_cast<int>(p) * porPagina + static_cast<int>(std::lround(fila));
      ASSERT_LT(global, filas.size());
      // The text layer reads back as the row sent, whole.
      ASSERT_EQ(l.texto, Palabras(filas[global])) << "page " << p + 1 << ", row " << fila;
      vistas << l.texto;
    }
  }
  for (int f : conTexto) esperadas << Palabras(filas[f]);
  EXPECT_NEAR(paso, 72.0 / 6, 0.05);
  // The first row's top, as the PDF reader measures glyphs, lies just under the margin.
  EXPECT_GE(arriba, areaArriba - 0.5);
  EXPECT_LE(arriba, areaArriba + 2.0);
  int rayas = 0;
  for (const PaginaPdf& p : paginas) {
    EXPECT_NEAR(p.ancho, paginas[0].ancho, 0.5);
    for (const LineaPdf& l : p) {
      EXPECT_NEAR(l.izquierda, izquierda, 0.5) << l.texto.toStdString();
      EXPECT_LE(l.derecha, areaDerecha + 0.5) << l.texto.toStdString();
      EXPECT_GE(l.y, areaArriba - 0.5);
      EXPECT_LE(l.y + paso, areaAbajo + 0.5) << l.texto.toStdString();
      if (l.texto == QString(65, QLatin1Char('-'))) {
        ++rayas;
        EXPECT_NEAR(l.derecha - l.izquierda, 65 * kAnchoLetra, 1.0);
      }
    }
  }
  EXPECT_EQ(rayas, 10);
  EXPECT_EQ(vistas, esperadas);  // nothing lost at a page break
  EXPECT_EQ(static_cast<qsizetype>(paginas.size()), (filas.size() + porPagina - 1) / porPagina);

  // The paper test itself: numbered questions, lettered answers, a dashed line after each.
  EXPECT_EQ(esperadas.filter(QRegularExpression(QStringLiteral("^-{65}$"))).size(), 10);
  EXPECT_EQ(esperadas.filter(QRegularExpression(QStringLiteral("^[A-C]-"))).size(), 30);
  EXPECT_TRUE(esperadas.contains(QStringLiteral("9-¿Qué año es el número 9?")));
  // The widest row whole, and the next piece where the wrap put it.
  const qsizetype diez = esperadas.indexOf(QStringLiteral("10-") + QString(75, QLatin1Char('x')));
  ASSERT_GE(diez, 0);
  EXPECT_EQ(esperadas.value(diez + 1), QString(76, QLatin1Char('x')));
  EXPECT_TRUE(esperadas.contains(QStringLiteral("Segunda línea")));
}

INSTANTIATE_TEST_SUITE_P(
    Colas, ColaRealPapel,
    ::testing::Values(Papel{"generica", "A4", 595.28, 841.89}, Papel{"generica", "Letter", 612, 792},
                      Papel{"cups-pdf", "A4", 595.28, 841.89}, Papel{"cups-pdf", "Letter", 612, 792}),
    [](const auto& info) {
      return QString(QLatin1String(info.param.cola) + QLatin1Char('_') + QLatin1String(info.param.papel))
          .remove(QLatin1Char('-'))
          .toStdString();
    });

TEST_F(ColaReal, SinImpresoraOConUnaQueNoEmpiezaSeAvisaYNadaQuedaAbierto) {
  CrearTemario(QStringLiteral("Historia.pre"), 3);
  IniciarCups();
  struct Caso {
    const char* nombre;
    QString variable;
    QString valor;
  };
  const Caso casos[] = {
      // Nothing listens there: no printer at all.
      {"sin impresora", QStringLiteral("CUPS_SERVER"), cups_.filePath(QStringLiteral("nadie.sock"))},
      // The queue is there, but the document cannot be begun (no room for its spool file).
      {"no puede empezar", QStringLiteral("TMPDIR"), cups_.filePath(QStringLiteral("no-existe"))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QProcessEnvironment entorno = Entorno();
    entorno.insert(c.variable, c.valor);
    const QJsonObject informe = Imprimir(QStringLiteral("Historia.pre"), entorno);
    EXPECT_EQ(Textos(informe.value("mensajes").toArray()),
              (QStringList{QStringLiteral("33 ") + Texto(31) + QStringLiteral(" HISTORIA.PRE?"),
                           QStringLiteral("16 ") + Texto(34)}));
    EXPECT_EQ(informe.value("numLineas").toInt(), 0);
    EXPECT_EQ(informe.value("ultimoLeido").toInt(), 1);  // no record after the first
    EXPECT_FALSE(informe.value("ranuraAbierta").toBool());
    EXPECT_FALSE(informe.value("terminado").toBool());
  }
  const Resultado cola = Ejecutar(QStringLiteral("lpstat"), {"-W", "all", "-o"}, Entorno());
  EXPECT_EQ(cola.salida.trimmed(), QString()) << "no job reached the queue";
  EXPECT_FALSE(QFile::exists(Salida()));
}

TEST_F(ColaReal, TemarioSinPreguntasNoMandaNingunTrabajo) {
  CrearTemario(QStringLiteral("Vacio.pre"), {}, 2399);
  IniciarCups();
  const QJsonObject informe = Imprimir(QStringLiteral("Vacio.pre"), Entorno());
  EXPECT_EQ(informe.value("mensajes").toArray().size(), 1);
  EXPECT_EQ(informe.value("documentos").toInt(), 1);
  EXPECT_FALSE(informe.value("ranuraAbierta").toBool());
  const Resultado cola = Ejecutar(QStringLiteral("lpstat"), {"-W", "all", "-o"}, Entorno());
  EXPECT_EQ(cola.codigo, 0) << cola.errores.toStdString();
  EXPECT_EQ(cola.salida.trimmed(), QString());
  EXPECT_FALSE(QFile::exists(Salida()));
}

// Qt Print Support is not mapped until the first printed line, and then comes from the
// module beside the program; without the module the printout fails as a printer does.
TEST_F(ColaReal, ElModuloDeImpresionSeCargaConLaPrimeraLineaDesdeLaCarpetaDelPrograma) {
  // The program itself needs neither the module nor Qt Print Support to start.
  const Resultado ldd = Ejecutar(QStringLiteral("ldd"), {QStringLiteral(ZORVAL_CARPETA "/zorval")}, Entorno());
  ASSERT_EQ(ldd.codigo, 0) << ldd.errores.toStdString();
  EXPECT_FALSE(ldd.salida.contains(QStringLiteral("PrintSupport"))) << ldd.salida.toStdString();
  EXPECT_TRUE(QFile::exists(QStringLiteral(ZORVAL_CARPETA "/libzorval-impresora.so")));

  CrearTemario(QStringLiteral("Historia.pre"), 2);
  IniciarCups();
  QTemporaryDir programa(QDir::tempPath() + QStringLiteral("/zorval-modulo-XXXXXX"));
  ASSERT_TRUE(programa.isValid());
  const QString hija = programa.filePath(QStringLiteral("imprimir_en_cola"));
  ASSERT_TRUE(QFile::copy(IMPRIMIR_EN_COLA, hija));
  const auto contiene = [](const QJsonValue& v, const QString& parte) {
    return !v.toVariant().toStringList().filter(parte).isEmpty();
  };

  {
    // Only the module's exact name is loaded: copies where a library search would also look
    // (a processor's subfolder, a "lib" prefix more) are not.
    SCOPED_TRACE("sin el módulo, con copias en otros nombres");
    ASSERT_TRUE(QDir(programa.path()).mkdir(QStringLiteral("haswell")));
    for (const char* otro : {"haswell/libzorval-impresora.so", "liblibzorval-impresora.so"})
      ASSERT_TRUE(QFile::copy(MODULO_IMPRESORA, programa.filePath(QLatin1String(otro))));
    const QJsonObject informe = Imprimir(QStringLiteral("Historia.pre"), Entorno(), hija, true);
    EXPECT_EQ(Textos(informe.value("mensajes").toArray()).value(1), QStringLiteral("16 ") + Texto(34));
    EXPECT_FALSE(informe.value("ranuraAbierta").toBool());
    EXPECT_FALSE(informe.value("terminado").toBool());
    EXPECT_FALSE(contiene(informe.value("bibliotecas"), QStringLiteral("PrintSupport")));
  }

  ASSERT_TRUE(QFile::copy(MODULO_IMPRESORA, programa.filePath(QLatin1String("libzorval-impresora.so"))));
  const QJsonObject informe = Imprimir(QStringLiteral("Historia.pre"), Entorno(), hija, true);
  EXPECT_EQ(informe.value("mensajes").toArray().size(), 1);
  EXPECT_FALSE(contiene(informe.value("bibliotecasAntes"), QStringLiteral("PrintSupport")));
  EXPECT_FALSE(contiene(informe.value("bibliotecasAntes"), QStringLiteral("zorval-impresora")));
  EXPECT_TRUE(contiene(informe.value("bibliotecas"), QStringLiteral("libQt6PrintSupport")));
  EXPECT_TRUE(contiene(informe.value("bibliotecas"), programa.filePath(QLatin1String("libzorval-impresora.so"))));
  const QString pdf = PdfImpreso();
  const Resultado texto = Ejecutar(QStringLiteral("pdftotext"), {pdf, "-"}, Entorno());
  EXPECT_TRUE(texto.salida.contains(QStringLiteral("2-Pregunta 2"))) << texto.salida.toStdString();
}
