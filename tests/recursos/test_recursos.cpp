// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pictures, sounds and example syllabus, as the windows and the
// program folder receive them.
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <cmath>

#include "comun/Banco.h"
#include "platform/Recursos.h"

namespace {

struct Muestra {
  int x, y;
  QRgb color;
};

struct Imagen {
  const char* nombre;  // without ".png"
  int ancho, alto;
  std::vector<Muestra> muestras;  // at the logical size
};

const QRgb Negro = qRgb(0, 0, 0), Blanco = qRgb(255, 255, 255);

const std::vector<Imagen>& Imagenes() {
  static const std::vector<Imagen> tabla = {
      // dark green corners, white bar across the middle, red disc above and below it
      {"prohibido",
       186,
       162,
       {{0, 0, qRgb(0, 128, 0)},
        {185, 161, qRgb(0, 128, 0)},
        {93, 81, Blanco},
        {93, 40, qRgb(214, 0, 0)},
        {93, 120, qRgb(214, 0, 0)}}},
      {"barra-roja", 149, 368, {{0, 0, Negro}, {148, 367, Negro}, {74, 184, qRgb(255, 0, 0)}, {1, 1, qRgb(255, 0, 0)}}},
      {"barra-verde",
       149,
       368,
       {{0, 0, Negro}, {148, 367, Negro}, {74, 184, qRgb(0, 255, 0)}, {147, 366, qRgb(0, 255, 0)}}},
      {"porcentaje", 122, 271, {{0, 0, Blanco}, {121, 270, Blanco}, {60, 135, Blanco}}},
  };
  return tabla;
}

QImage Cargar(const QString& nombre) {
  return QImage(QStringLiteral(":/zorval/") + nombre).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(Imagenes, TamanoLogicoColoresYVarianteDoble) {
  for (const Imagen& im : Imagenes()) {
    SCOPED_TRACE(im.nombre);
    const QString nombre = QString::fromLatin1(im.nombre);
    const QPixmap logica = Recursos::Imagen(nombre + ".png");
    ASSERT_FALSE(logica.isNull());
    EXPECT_EQ(logica.deviceIndependentSize().toSize(), QSize(im.ancho, im.alto));
    // On a screen at scale factor 2 (QT_SCALE_FACTOR=2) the @2x drawing is the one loaded.
    EXPECT_EQ(logica.devicePixelRatio(), qApp->devicePixelRatio());
    const QImage simple = Cargar(nombre + ".png");
    const QImage doble = Cargar(nombre + "@2x.png");
    ASSERT_EQ(doble.size(), QSize(2 * im.ancho, 2 * im.alto));
    for (const Muestra& m : im.muestras) {
      EXPECT_EQ(simple.pixel(m.x, m.y), m.color) << m.x << "," << m.y;
      // The double picture shows the same thing at every point.
      EXPECT_EQ(doble.pixel(2 * m.x, 2 * m.y), m.color) << "@2x " << m.x << "," << m.y;
    }
  }
}

TEST(Imagenes, PorcentajeSoloArribaALaIzquierda) {
  for (const char* nombre : {"porcentaje.png", "porcentaje@2x.png"}) {
    SCOPED_TRACE(nombre);
    const QImage im = Cargar(QString::fromLatin1(nombre));
    const int escala = im.width() / 122;
    int oscuros = 0, fuera = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x)
        if (qGray(im.pixel(x, y)) < 96) {
          ++oscuros;
          if (x >= 24 * escala || y >= 24 * escala) ++fuera;
        }
    EXPECT_GT(oscuros, 20 * escala * escala);  // a sign you can see, not a speck
    EXPECT_EQ(fuera, 0);
  }
}

TEST(Imagenes, IconoEnCadaTamanoYDeDieciseisColoresEn32) {
  const QIcon icono = Recursos::IconoPrograma();
  const QList<QSize> tamanos = icono.availableSizes();
  for (int lado : {16, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(tamanos.contains(QSize(lado, lado))) << lado;
    const QImage im(QStringLiteral(":/zorval/icono-%1.png").arg(lado));
    EXPECT_EQ(im.size(), QSize(lado, lado));
    EXPECT_EQ(qAlpha(im.pixel(lado / 2, lado / 2)), 255) << lado;  // the face is opaque
    EXPECT_EQ(qAlpha(im.pixel(0, lado - 1)), 0) << lado;           // round corners show through
    // The window's icon, decoded when the program was built, is the drawing pixel for pixel.
    EXPECT_EQ(icono.pixmap(QSize(lado, lado), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
              im.convertToFormat(QImage::Format_ARGB32))
        << lado;
  }
  for (const char* nombre : {"icono-32.png", "icono-32@2x.png"}) {
    const QImage im(QStringLiteral(":/zorval/") + QLatin1String(nombre));
    EXPECT_EQ(im.format(), QImage::Format_Indexed8) << nombre;
    EXPECT_LE(im.colorCount(), 16) << nombre;
  }
  // The verdict box's picture: 32 pixels whatever the screen, drawn for the screen's scale.
  const QPixmap veredicto = Recursos::Imagen(QStringLiteral("icono-32.png"));
  EXPECT_EQ(veredicto.deviceIndependentSize().toSize(), QSize(32, 32));
  EXPECT_EQ(veredicto.devicePixelRatio(), qApp->devicePixelRatio());
  // A screen at scale factor 2 gets the 64-pixel drawing for a 32-pixel icon.
  EXPECT_EQ(icono.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
}

namespace {

struct Onda {
  int formato = 0, canales = 0, frecuencia = 0, bits = 0;
  std::vector<qint16> muestras;
};

// Reads a RIFF WAVE file, walking its chunks.
Onda LeerOnda(const QString& ruta) {
  QFile f(ruta);
  Onda o;
  if (!f.open(QIODevice::ReadOnly)) return o;
  const QByteArray d = f.readAll();
  if (d.size() < 12 || d.left(4) != "RIFF" || d.mid(8, 4) != "WAVE") return o;
  for (qsizetype p = 12; p + 8 <= d.size();) {
    const QByteArray id = d.mid(p, 4);
    const quint32 largo = qFromLittleEndian<quint32>(d.constData() + p + 4);
    const char* cuerpo = d.constData() + p + 8;
    if (p + 8 + qsizetype(largo) > d.size()) break;
    if (id == "fmt ") {
      o.formato = qFromLittleEndian<quint16>(cuerpo);
      o.canales = qFromLittleEndian<quint16>(cuerpo + 2);
      o.frecuencia = int(qFromLittleEndian<quint32>(cuerpo + 4));
      o.bits = qFromLittleEndian<quint16>(cuerpo + 14);
    } else if (id == "data") {
      for (quint32 i = 0; i + 1 < largo; i += 2) o.muestras.push_back(qFromLittleEndian<qint16>(cuerpo + i));
    }
    p += 8 + largo + (largo & 1);
  }
  return o;
}

}  // namespace

TEST(Sonidos, EnLaCarpetaDelProgramaYDistintosAlOido) {
  struct Caso {
    const char* nombre;
    double desde, hasta;            // seconds
    double cruces_min, cruces_max;  // zero crossings per second: how high it sounds
  };
  // Right answer: a bright chime above 1 kHz; wrong answer: a low buzz.
  const Caso casos[] = {{"Zorval1.wav", 0.3, 0.5, 1500, 4000}, {"Zorval2.wav", 0.4, 0.6, 150, 700}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Onda o = LeerOnda(QStringLiteral(ZORVAL_CARPETA "/") + c.nombre);
    ASSERT_EQ(o.formato, 1);  // PCM
    EXPECT_EQ(o.canales, 1);
    EXPECT_EQ(o.bits, 16);
    EXPECT_TRUE(o.frecuencia == 22050 || o.frecuencia == 44100) << o.frecuencia;
    const double segundos = double(o.muestras.size()) / o.frecuencia;
    EXPECT_GE(segundos, c.desde);
    EXPECT_LE(segundos, c.hasta);
    int cruces = 0, pico = 0;
    for (size_t i = 1; i < o.muestras.size(); ++i) {
      if ((o.muestras[i - 1] < 0) != (o.muestras[i] < 0)) ++cruces;
      pico = std::max(pico, std::abs(int(o.muestras[i])));
    }
    EXPECT_GE(cruces / segundos, c.cruces_min);
    EXPECT_LE(cruces / segundos, c.cruces_max);
    EXPECT_GT(pico, 8000);                             // audible
    EXPECT_LT(pico, 32767);                            // never clipped
    EXPECT_LT(std::abs(int(o.muestras.back())), 200);  // ends quietly, no click
  }
}

TEST(Ejemplo, TemarioDeDiezPreguntasLegibles) {
  const QDir carpeta(QStringLiteral(ZORVAL_FUENTE "/assets/ejemplo"));
  const QStringList temarios = carpeta.entryList({QStringLiteral("*.pre")}, QDir::Files);
  ASSERT_EQ(temarios, QStringList{QStringLiteral("Cultura general.pre")});
  // A name the name dialog would accept: letters and blanks.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-zñÑ ]{1,40}\\.pre$")).match(temarios[0]).hasMatch());

  QFile f(carpeta.filePath(temarios[0]));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray datos = f.readAll();
  ASSERT_EQ(datos.size(), 10 * LongRegistro);

  QSet<QString> enunciados;
  bool hayAcentos = false, haySaltoDeLinea = false;
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n + 1);
    const RegPregunta r = RegPregunta::DesdeBytes(datos.mid(n * LongRegistro, LongRegistro));
    const QString textos[] = {SinBlancos(r.Enunciado), SinBlancos(r.Correcta), SinBlancos(r.Falsa1),
                              SinBlancos(r.Falsa2)};
    for (const QString& t : textos) {
      EXPECT_FALSE(t.trimmed().isEmpty());
      EXPECT_LE(t.size(), 597);  // what the text boxes let a user type
      EXPECT_FALSE(t.startsWith(' '));
      hayAcentos |= t.contains(QChar(0xBF)) || t.contains(QChar(0xF1)) || t.contains(QChar(0xE1));
    }
    EXPECT_EQ(QSet<QString>({textos[1], textos[2], textos[3]}).size(), 3);  // three different answers
    enunciados.insert(textos[0]);
    haySaltoDeLinea |= CampoATextoCaja(r.Enunciado).contains('\n');
  }
  EXPECT_EQ(enunciados.size(), 10);
  EXPECT_TRUE(hayAcentos);       // ¿, ñ, á decoded from their single Windows-1252 bytes
  EXPECT_TRUE(haySaltoDeLinea);  // a stored CR LF shows as a line break in the box
}
