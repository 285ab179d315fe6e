// SPDX-License-Identifier: GPL-3.0-or-later
// zorval-temario corregir: answer sheets the tool wrote, rendered by Poppler, marked as pens
// mark, turned, skewed, blurred, saved as a scanner saves them, and read back.
#include <QImage>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>
#include <map>

#include "Orden.h"
#include "temario/ClaveExamen.h"
#include "temario/HojaRespuestas.h"

namespace {

namespace H = HojaRespuestas;

enum class Trazo { Cruz, Visto, Lleno, Tenue };
enum class Color { Color, Gris, BlancoYNegro };

// A student's sheet as the test fills it: the number's digits, and per question its letter,
// '-' left blank, '*' two boxes marked, '?' a mark too faint to call.
struct Alumno {
  QString numero;
  int modelo;  // 0: A
  QString respuestas;
  Trazo trazo = Trazo::Cruz;
};

class Corregir : public EnCarpetaTemporal {
 protected:
  void SetUp() override {
    examen = Ruta(QStringLiteral("examen.pdf"));
    const Salida s =
        ZorvalTemario({QStringLiteral("examen"), QStringLiteral("--modelos=2"), QStringLiteral("--semilla=11"),
                       QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre"), examen});
    ASSERT_EQ(s.estado, 0) << s.error.toStdString();
    // The models' pages, then a sheet a model: the sheets are the two before the key.
    paginas = QString::fromUtf8(Leer({QStringLiteral("pdfinfo"), examen}))
                  .section(QStringLiteral("Pages:"), 1)
                  .trimmed()
                  .section(QLatin1Char('\n'), 0, 0)
                  .toInt();
    ASSERT_GE(paginas, 5);
  }

  static QByteArray Leer(const QStringList& orden) {
    QProcess p;
    p.start(orden.front(), orden.mid(1));
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << orden.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  }

  // The sheet of model m as Poppler draws it at dpi, in grey.
  QImage Hoja(int m, int dpi, const QString& pdf = {}) {
    const QString base = Ruta(QStringLiteral("render-%1-%2").arg(m).arg(dpi));
    const QString pagina = QString::number(paginas - 2 + m);
    Leer({QStringLiteral("pdftoppm"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
          QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), pagina, QStringLiteral("-l"),
          pagina, pdf.isEmpty() ? examen : pdf, base});
    QImageReader::setAllocationLimit(1024);  // 600 dpi
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
  }

  // One box marked the way a pen does, a little past its edges.
  static void Marcar(QImage& imagen, const QRectF& casilla, Trazo trazo, int dpi) {
    const double mm = dpi / 25.4;
    const QPointF origen((210 - H::kAncho) / 2, H::kArriba);
    const QRectF r((casilla.topLeft() + origen) * mm, casilla.size() * mm);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tinta = trazo == Trazo::Tenue ? QColor(215, 215, 225) : QColor(20, 30, 110);
    p.setPen(QPen(tinta, 0.5 * mm, Qt::SolidLine, Qt::RoundCap));
    const QRectF a = r.adjusted(-0.4 * mm, -0.4 * mm, 0.4 * mm, 0.4 * mm);
    switch (trazo) {
      case Trazo::Cruz:
      case Trazo::Tenue:
        p.drawLine(a.topLeft(), a.bottomRight());
        p.drawLine(a.topRight(), a.bottomLeft());
        break;
      case Trazo::Visto:
        p.drawLine(QPointF(a.left(), a.center().y()), QPointF(a.center().x(), a.bottom()));
        p.drawLine(QPointF(a.center().x(), a.bottom()), a.topRight());
        break;
      case Trazo::Lleno: p.fillRect(r.adjusted(0.3 * mm, 0.3 * mm, -0.3 * mm, -0.3 * mm), tinta); break;
    }
  }

  QImage Rellena(const Alumno& a, int dpi) {
    QImage hoja = Hoja(a.modelo, dpi);
    for (int c = 0; c < a.numero.size(); ++c) {
      const QChar d = a.numero[c];
      if (d.isDigit()) Marcar(hoja, H::CasillaDigito(c, d.digitValue()), a.trazo, dpi);
      if (d == QLatin1Char('*')) {  // two digits in one column
        Marcar(hoja, H::CasillaDigito(c, 1), a.trazo, dpi);
        Marcar(hoja, H::CasillaDigito(c, 7), a.trazo, dpi);
      }
    }
    for (int k = 0; k < a.respuestas.size(); ++k) {
      const QChar r = a.respuestas[k];
      if (r >= QLatin1Char('A') && r <= QLatin1Char('C'))
        Marcar(hoja, H::CasillaRespuesta(k, r.unicode() - u'A'), a.trazo, dpi);
      if (r == QLatin1Char('*')) {
        Marcar(hoja, H::CasillaRespuesta(k, 0), a.trazo, dpi);
        Marcar(hoja, H::CasillaRespuesta(k, 2), a.trazo, dpi);
      }
      if (r == QLatin1Char('?')) Marcar(hoja, H::CasillaRespuesta(k, 1), Trazo::Tenue, dpi);
    }
    return hoja;
  }

  // As a scanner gives it: turned by grados on a white bed, blurred, in colour, grey or black and white.
  static QImage Escanear(const QImage& hoja, double grados, bool borrosa, Color color) {
    QTransform giro;
    giro.rotate(grados);
    const QRect caja = giro.mapRect(QRectF(hoja.rect())).toAlignedRect();
    QImage cama(caja.size(), QImage::Format_RGB32);
    cama.fill(Qt::white);
    {
      QPainter p(&cama);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.translate(-caja.topLeft());
      p.setTransform(giro, true);
      p.drawImage(0, 0, hoja);
    }
    if (borrosa)
      cama = cama.scaled(cama.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .scaled(cama.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (color == Color::BlancoYNegro) return cama.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (color == Color::Gris) return cama.convertToFormat(QImage::Format_Grayscale8);
    return cama;  // the blue of the pen kept
  }

  // NOTAS.csv, row by row after its header.
  QStringList Notas(const QString& csv) {
    QStringList filas = QString::fromUtf8(Contenido(csv)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!filas.isEmpty()) filas.removeFirst();
    return filas;
  }

  // The key of each model, from the key page.
  std::vector<QString> Claves() {
    const QString texto = QString::fromUtf8(
        Leer({QStringLiteral("pdftotext"), QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(paginas),
              QStringLiteral("-l"), QString::number(paginas), examen, QStringLiteral("-")}));
    std::vector<QString> claves;
    for (const QString& l : texto.split(QLatin1Char('\n')))
      if (l.startsWith(QStringLiteral("Modelo "))) claves.push_back(l.mid(9).remove(QLatin1Char(' ')));
    return claves;
  }

  // The sheet of model A of another exam of the same syllabus.
  QImage HojaDeOtro() { return Hoja(0, 150, Otro); }

  QString examen, Otro;
  int paginas = 0;
};

// A class's pile: every way a pen marks, at 150 to 600 dpi, turned every way and skewed,
// blurred, in grey and black and white, as PNG, JPEG at quality 50 and TIFF, and pages gathered
// into one PDF as a scanner writes them. Every number, model and mark comes back; what is
// doubtful is never guessed, and said.
TEST_F(Corregir, UnMontonDeHojasEscaneadas) {
  const struct {
    Alumno alumno;
    int dpi;
    double grados;
    bool borrosa;
    Color color;
    const char* formato;  // "pdf": into the scanner's PDF
  } hojas[] = {
      {{"0412", 0, "ABCABCABCA", Trazo::Cruz}, 150, 0, false, Color::Gris, "jpg"},
      {{"0007", 1, "CCBBAA-ABC", Trazo::Visto}, 200, 90, false, Color::Color, "jpg"},
      {{"1203", 0, "BBBBB-----", Trazo::Lleno}, 300, 180, true, Color::Gris, "tif"},
      {{"0310", 1, "A*B?CABCAB", Trazo::Cruz}, 300, 270 + 4.5, false, Color::Gris, "pdf"},
      {{"9999", 0, "CABCABCABC", Trazo::Visto}, 600, -5, true, Color::Color, "pdf"},
      {{"0001", 1, "ABCABCABCA", Trazo::Cruz}, 200, 3, false, Color::BlancoYNegro, "pdf"},
  };
  QStringList escaneos, paraPdf;
  int i = 0;
  for (const auto& h : hojas) {
    const QImage escaneo = Escanear(Rellena(h.alumno, h.dpi), h.grados, h.borrosa, h.color);
    const QString formato = QString::fromLatin1(h.formato);
    const QString nombre = Ruta(QStringLiteral("escaneo%1.%2")
                                    .arg(i++)
                                    .arg(formato == QStringLiteral("pdf") ? QStringLiteral("jpg") : formato));
    ASSERT_TRUE(
        escaneo.save(nombre, nullptr, formato == QStringLiteral("png") || formato == QStringLiteral("tif") ? -1 : 50))
        << nombre.toStdString() << " " << escaneo.width() << "x" << escaneo.height();
    (formato == QStringLiteral("pdf") ? paraPdf : escaneos) << nombre;
  }
  const QString pila = Ruta(QStringLiteral("pila.pdf"));
  Leer(QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), pila} + paraPdf);
  const QString notas = Ruta(QStringLiteral("notas.csv"));
  const Salida s = ZorvalTemario(QStringList{QStringLiteral("corregir"), examen, pila} + escaneos + QStringList{notas});
  // Two doubtful answers on one sheet: said, and the status says so.
  EXPECT_EQ(s.estado, 1) << s.error.toStdString();
  EXPECT_TRUE(s.error.contains(QStringLiteral("pila.pdf, página 1: 2 respuestas dudosas en la hoja de 0310")))
      << s.error.toStdString();
  EXPECT_EQ(s.error.count(QLatin1Char('\n')), 1) << s.error.toStdString();

  const std::vector<QString> claves = Claves();
  ASSERT_EQ(claves.size(), 2u);
  std::map<QString, QString> esperado;
  for (const auto& h : hojas) {
    QString respuestas = h.alumno.respuestas;
    respuestas.replace(QLatin1Char('?'), QLatin1Char('*'));
    const auto p = ::Examen::Puntuar(respuestas, claves[static_cast<size_t>(h.alumno.modelo)], 0.5);
    esperado[h.alumno.numero] =
        QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
            .arg(h.alumno.numero, QChar(u'A' + h.alumno.modelo), respuestas)
            .arg(p.aciertos)
            .arg(p.fallos)
            .arg(p.blanco)
            .arg(QString::number(p.nota, 'f', 2),
                 h.alumno.numero == QStringLiteral("0310") ? QStringLiteral("2 respuestas dudosas") : QString());
  }
  QStringList filas;
  for (const auto& [numero, fila] : esperado) filas << fila;  // in the order of the numbers
  EXPECT_EQ(Notas(notas), filas);

  // The review beside it: a page a sheet, each saying what was read of it.
  const QString revision = Ruta(QStringLiteral("notas-revision.pdf"));
  EXPECT_TRUE(s.salida.contains(QStringLiteral("con lo leído en cada hoja en ") + revision)) << s.salida.toStdString();
  const QString texto = QString::fromUtf8(Leer({QStringLiteral("pdftotext"), revision, QStringLiteral("-")}));
  EXPECT_EQ(texto.count(QChar(12)), 6);
  EXPECT_TRUE(texto.contains(QStringLiteral("Alumno 0412, modelo A: "))) << texto.toStdString();
  if (qEnvironmentVariableIsSet("ZORVAL_GUARDAR_REVISION"))
    QFile::copy(revision, qEnvironmentVariable("ZORVAL_GUARDAR_REVISION"));
}

// What is no sheet of this exam, or cannot be read, is named with its file and page and left
// out; the rest is marked all the same, and the status is 1.
TEST_F(Corregir, LoQueNoSeLeeSeNombra) {
  const QString otro = Ruta(QStringLiteral("otro.pdf"));
  ASSERT_EQ(ZorvalTemario({QStringLiteral("examen"), QStringLiteral("--modelos=2"),
                           QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre"), otro})
                .estado,
            0);
  const auto Guardar = [&](const QImage& imagen, const QString& nombre) {
    EXPECT_TRUE(imagen.save(Ruta(nombre)));
    return Ruta(nombre);
  };
  const QString buena = Guardar(Rellena({"0412", 0, "ABCABCABCA"}, 150), QStringLiteral("buena.png"));
  QImage sinEsquina = Rellena({"0500", 1, "ABCABCABCA"}, 150);
  {
    QPainter p(&sinEsquina);
    const double mm = 150 / 25.4;
    p.fillRect(QRectF(((210 - H::kAncho) / 2 + H::kAncho - 8) * mm, (H::kArriba + H::kAlto - 8) * mm, 10 * mm, 10 * mm),
               Qt::white);
  }
  QImage blanca(1240, 1754, QImage::Format_Grayscale8);
  blanca.fill(250);
  Escribir(Ruta(QStringLiteral("rota.pdf")), "%PDF-1.4\n1 0 obj << /Type /Catalog");
  Escribir(Ruta(QStringLiteral("rota.png")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
  const QString pagina1 = Ruta(QStringLiteral("modelo"));
  Leer({QStringLiteral("pdftoppm"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
        QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
        QStringLiteral("1"), examen, pagina1});
  Otro = otro;
  const struct {
    QString archivo;
    QString mensaje;
    QString fila;  // its row in NOTAS.csv besides the good sheet's, if any
  } casos[] = {
      {pagina1 + QStringLiteral(".png"), QStringLiteral("modelo.png, página 1: no se encuentra el código de la hoja")},
      {Guardar(HojaDeOtro(), QStringLiteral("otra.png")),
       QStringLiteral("otra.png, página 1: es una hoja de otro examen; no se ha leído.")},
      {Guardar(blanca, QStringLiteral("blanca.png")),
       QStringLiteral("blanca.png, página 1: está en blanco; no se ha leído.")},
      {Guardar(sinEsquina, QStringLiteral("esquina.png")),
       QStringLiteral("esquina.png, página 1: no se encuentran las marcas de sus esquinas; no se ha leído.")},
      {Ruta(QStringLiteral("rota.pdf")),
       QStringLiteral("rota.pdf: el PDF está dañado o cerrado con contraseña; no se ha leído.")},
      {Ruta(QStringLiteral("rota.png")), QStringLiteral("rota.png: la imagen está dañada")},
      {Ruta(QStringLiteral("falta.png")), QStringLiteral("falta.png: ")},
      {Guardar(Rellena({"0412", 1, "CCCCCCCCCC"}, 200), QStringLiteral("repetida.png")),
       QStringLiteral("repetida.png, página 1: el número 0412 ya estaba en ") + buena + QStringLiteral(", página 1."),
       QStringLiteral("0412,B,CCCCCCCCCC,")},
      {Guardar(Rellena({"0*12", 0, "AAAAAAAAAA"}, 200), QStringLiteral("dudoso.png")),
       QStringLiteral("dudoso.png, página 1: el número de alumno tiene una cifra dudosa o sin marcar (0*12)"),
       QStringLiteral("0*12,A,AAAAAAAAAA,")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.archivo.toStdString());
    const QString notas = Ruta(QStringLiteral("notas.csv"));
    const Salida s =
        ZorvalTemario({QStringLiteral("corregir"), QStringLiteral("--reemplazar"), examen, buena, c.archivo, notas});
    EXPECT_EQ(s.estado, 1) << s.error.toStdString();
    EXPECT_TRUE(s.error.contains(c.mensaje)) << s.error.toStdString();
    const QStringList filas = Notas(notas);
    ASSERT_EQ(filas.size(), c.fila.isEmpty() ? 1 : 2) << filas.join('\n').toStdString();
    EXPECT_TRUE(filas.front().startsWith(QStringLiteral("0412,A,ABCABCABCA,"))) << filas.front().toStdString();
    if (!c.fila.isEmpty()) EXPECT_TRUE(filas.join('\n').contains(c.fila)) << filas.join('\n').toStdString();
  }

  // What stops it before any sheet is read leaves nothing: no key, a NOTAS.csv already there.
  const QString notas = Ruta(QStringLiteral("notas.csv"));
  Escribir(notas, "viejo");
  QFile::remove(Ruta(QStringLiteral("notas-revision.pdf")));
  const struct {
    QStringList args;
    int estado;
    QString mensaje;
  } antes[] = {
      {{examen, buena, notas}, 4, QStringLiteral("ya existe; no se ha tocado. Use --reemplazar")},
      {{buena, buena, Ruta(QStringLiteral("n.csv"))}, 1, QStringLiteral("no se ha podido leer ") + buena},
      {{Ruta(QStringLiteral("rota.pdf")), buena, Ruta(QStringLiteral("n.csv"))}, 1, QStringLiteral("rota.pdf")},
      {{Ruta(QStringLiteral("nada.pdf")), buena, Ruta(QStringLiteral("n.csv"))}, 3, QStringLiteral("nada.pdf")},
      {{examen, notas}, 2, QStringLiteral("corregir necesita EXAMEN.pdf, uno o más escaneos y NOTAS.csv.")},
      {{QStringLiteral("--penalizacion=2"), examen, buena, Ruta(QStringLiteral("n.csv"))},
       2,
       QStringLiteral("la penalización ha de ser un número de 0 a 1, no «2».")},
  };
  for (const auto& c : antes) {
    const Salida s = ZorvalTemario(QStringList{QStringLiteral("corregir")} + c.args);
    EXPECT_EQ(s.estado, c.estado) << c.args.join(' ').toStdString() << ": " << s.error.toStdString();
    EXPECT_TRUE(s.error.contains(c.mensaje)) << s.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("n.csv"))));
    EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("n-revision.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("notas-revision.pdf"))));
  }
  EXPECT_EQ(Contenido(notas), "viejo");
}

// With the class list, a spreadsheet's CSV in Windows-1252 with «;»: each row gets the
// student's name and the list's other columns, as Moodle's grade import takes them; a number
// not on the list is said.
TEST_F(Corregir, ConLaListaDeLaClase) {
  const QString a = Ruta(QStringLiteral("a.png")), b = Ruta(QStringLiteral("b.png")), c = Ruta(QStringLiteral("c.png"));
  ASSERT_TRUE(Rellena({"0412", 0, "ABCABCABCA"}, 150).save(a));
  ASSERT_TRUE(Rellena({"0007", 1, "ABCABCABCA"}, 150).save(b));
  ASSERT_TRUE(Rellena({"0999", 1, "ABCABCABCA"}, 150).save(c));
  Escribir(Ruta(QStringLiteral("lista.csv")), "N\xfamero;Nombre;Correo\r\n"
                                              "0007;\"Mu\xf1oz, Ana\";ana@example.org\r\n"
                                              "0412;Luis P\xe9rez;luis@example.org\r\n");
  const QString notas = Ruta(QStringLiteral("notas.csv"));
  const Salida s =
      ZorvalTemario({QStringLiteral("corregir"), QStringLiteral("--alumnos=") + Ruta(QStringLiteral("lista.csv")),
                     QStringLiteral("--penalizacion=0"), examen, a, b, c, notas});
  EXPECT_EQ(s.estado, 1) << s.error.toStdString();
  EXPECT_TRUE(s.error.contains(QStringLiteral("c.png, página 1: el número 0999 no está en la lista de alumnos.")))
      << s.error.toStdString();
  const std::vector<QString> claves = Claves();
  const auto Nota = [&](int m) {
    return QString::number(::Examen::Puntuar(QStringLiteral("ABCABCABCA"), claves[static_cast<size_t>(m)], 0).nota, 'f',
                           2);
  };
  const QStringList filas = QString::fromUtf8(Contenido(notas)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(filas.size(), 4);
  EXPECT_EQ(filas[0], QStringLiteral("alumno,modelo,nombre,Correo,respuestas,aciertos,fallos,blanco,nota,avisos"));
  EXPECT_TRUE(filas[1].startsWith(QStringLiteral("0007,B,\"Muñoz, Ana\",ana@example.org,ABCABCABCA,")));
  EXPECT_TRUE(filas[1].endsWith(QLatin1Char(',') + Nota(1) + QLatin1Char(','))) << filas[1].toStdString();
  EXPECT_TRUE(filas[2].startsWith(QStringLiteral("0412,A,Luis Pérez,luis@example.org,ABCABCABCA,")));
  EXPECT_TRUE(filas[3].startsWith(QStringLiteral("0999,B,,,ABCABCABCA,"))) << filas[3].toStdString();
  EXPECT_TRUE(filas[3].endsWith(QStringLiteral("no está en la lista")));
}

// Seventy questions take two sheet pages; a student's two pages, in any order among the
// others, make one row.
TEST_F(Corregir, UnaHojaDeDosPaginas) {
  const QByteArray diez = Contenido(QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo/Cultura general.pre"));
  QByteArray setenta;
  for (int k = 0; k < 7; ++k) setenta += diez;
  Escribir(Ruta(QStringLiteral("setenta.pre")), setenta);
  examen = Ruta(QStringLiteral("setenta.pdf"));
  ASSERT_EQ(ZorvalTemario({QStringLiteral("examen"), Ruta(QStringLiteral("setenta.pre")), examen}).estado, 0);
  paginas = QString::fromUtf8(Leer({QStringLiteral("pdfinfo"), examen}))
                .section(QStringLiteral("Pages:"), 1)
                .trimmed()
                .section(QLatin1Char('\n'), 0, 0)
                .toInt();
  // The sheet's pages are the two before the key: what Rellena takes for models 0 and 1.
  QString respuestas;
  for (int k = 0; k < 70; ++k) respuestas += QChar(u'A' + (k * 7) % 3);
  const QString a = Ruta(QStringLiteral("a.png")), b = Ruta(QStringLiteral("b.png"));
  ASSERT_TRUE(Rellena({"2024", 0, respuestas.left(60)}, 150).save(a));
  ASSERT_TRUE(Rellena({"2024", 1, respuestas.mid(60)}, 150).save(b));
  const QString notas = Ruta(QStringLiteral("notas.csv"));
  const Salida s = ZorvalTemario({QStringLiteral("corregir"), examen, b, a, notas});
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  const QStringList filas = Notas(notas);
  ASSERT_EQ(filas.size(), 1);
  EXPECT_TRUE(filas[0].startsWith(QStringLiteral("2024,A,") + respuestas + QLatin1Char(','))) << filas[0].toStdString();
  // One page alone: the rest is blank, and said.
  const Salida sola = ZorvalTemario({QStringLiteral("corregir"), QStringLiteral("--reemplazar"), examen, a, notas});
  EXPECT_EQ(sola.estado, 1);
  EXPECT_TRUE(sola.error.contains(QStringLiteral("falta una página de la hoja de 2024"))) << sola.error.toStdString();
  EXPECT_TRUE(Notas(notas).value(0).startsWith(QStringLiteral("2024,A,") + respuestas.left(60) + QString(10, u'-')));
}

// Marks against the key: a wrong answer takes away the penalty, never below 0.
TEST(Puntuar, AciertosFallosYBlanco) {
  const struct {
    const char* respuestas;
    double penalizacion;
    int aciertos, fallos, blanco;
    double nota;
  } casos[] = {
      {"ABCA", 0.5, 4, 0, 0, 10}, {"ABCB", 0.5, 3, 1, 0, 6.25}, {"A-*B", 0.5, 1, 1, 2, 1.25},
      {"CCAB", 0.5, 0, 4, 0, 0},  {"CCAB", 0, 0, 4, 0, 0},      {"AB", 1, 2, 0, 2, 5},
  };
  for (const auto& c : casos) {
    const auto p = ::Examen::Puntuar(QString::fromLatin1(c.respuestas), QStringLiteral("ABCA"), c.penalizacion);
    EXPECT_EQ(std::make_tuple(p.aciertos, p.fallos, p.blanco), std::make_tuple(c.aciertos, c.fallos, c.blanco))
        << c.respuestas;
    EXPECT_DOUBLE_EQ(p.nota, c.nota) << c.respuestas;
  }
}

}  // namespace
