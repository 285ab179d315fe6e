// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/modulo/LecturaHojas.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTransform>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace LecturaHojas {

namespace {

namespace H = HojaRespuestas;

// Scanned PDFs are drawn at this resolution: boxes of 4.5 mm are some 35 pixels wide.
constexpr double kPuntosPorPulgada = 200;
// An image larger than this (in pixels, its longer side: 200 dpi on A4) is read scaled down.
constexpr int kLadoMayor = 2400;
// How dark a box is, from the paper (0) to the corner marks' black (1), past the page's empty
// box (the median of them all: most boxes are empty, and each has its light letter): less than
// kBlanco is empty (a speck), kMarcada or more a mark; in between, doubtful.
constexpr double kBlanco = 0.03;
constexpr double kMarcada = 0.10;

struct Pagina {
  const QImage& gris;  // Format_Grayscale8
  QTransform t;        // sheet millimetres → pixels
  double papel = 255, tinta = 0;

  int Pixel(QPointF p) const {
    const int x = std::clamp(static_cast<int>(p.x()), 0, gris.width() - 1);
    const int y = std::clamp(static_cast<int>(p.y()), 0, gris.height() - 1);
    return gris.constScanLine(y)[x];
  }
  // The mean grey of a rectangle of the sheet, on a grid of points.
  double Gris(const QRectF& r, int n = 10) const {
    double suma = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        suma += Pixel(t.map(QPointF(r.left() + (i + 0.5) * r.width() / n, r.top() + (j + 0.5) * r.height() / n)));
    return suma / (n * n);
  }
  double Oscuridad(const QRectF& casilla) const {
    const double d =
        (papel - Gris(casilla.marginsRemoved(QMarginsF(0.8, 0.8, 0.8, 0.8)))) / std::max(1.0, papel - tinta);
    return std::clamp(d, 0.0, 1.0);
  }
};

// One mark among boxes: its index, -1 none, -2 doubtful (two, or one too faint to call).
int Marcada(const std::vector<double>& oscuridad) {
  int marcada = -1, dudosas = 0;
  for (size_t i = 0; i < oscuridad.size(); ++i) {
    if (oscuridad[i] >= kMarcada) {
      if (marcada >= 0) return -2;
      marcada = static_cast<int>(i);
    } else if (oscuridad[i] >= kBlanco) {
      ++dudosas;
    }
  }
  return dudosas > 0 ? -2 : marcada;
}

// The centre of the dark blob near where a corner mark should be; nullopt where there is none
// of about its size.
std::optional<QPointF> BuscarMarca(const QImage& gris, QPointF donde, double pxPorMm, int umbral) {
  const double radio = 6 * pxPorMm;
  const int x0 = std::max(0, static_cast<int>(donde.x() - radio)),
            x1 = std::min(gris.width(), static_cast<int>(donde.x() + radio));
  const int y0 = std::max(0, static_cast<int>(donde.y() - radio)),
            y1 = std::min(gris.height(), static_cast<int>(donde.y() + radio));
  double sx = 0, sy = 0, n = 0;
  for (int y = y0; y < y1; ++y) {
    const uchar* fila = gris.constScanLine(y);
    for (int x = x0; x < x1; ++x)
      if (fila[x] < umbral) sx += x, sy += y, ++n;
  }
  const double area = 36 * pxPorMm * pxPorMm;
  if (n < 0.4 * area || n > 1.8 * area) return std::nullopt;
  return QPointF(sx / n + 0.5, sy / n + 0.5);
}

QPolygonF Cuadro(const QRectF& r) { return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}); }

}  // namespace

ModuloExamen::Lectura LeerImagen(const QImage& imagen, Leida* leida) {
  ModuloExamen::Lectura l;
  if (imagen.isNull() || imagen.width() < 100 || imagen.height() < 100) {
    l.fallo = QStringLiteral("la imagen está vacía o es demasiado pequeña");
    return l;
  }
  const QImage gris =
      imagen.format() == QImage::Format_Grayscale8 ? imagen : imagen.convertToFormat(QImage::Format_Grayscale8);
  if (leida) leida->gris = gris;
  // The paper and the ink from the page's own greys.
  std::array<qint64, 256> histograma{};
  const int paso = std::max(1, gris.width() / 400);
  qint64 total = 0;
  for (int y = 0; y < gris.height(); y += paso) {
    const uchar* fila = gris.constScanLine(y);
    for (int x = 0; x < gris.width(); x += paso) ++histograma[fila[x]], ++total;
  }
  const auto Percentil = [&](double p) {
    qint64 suma = 0;
    for (int v = 0; v < 256; ++v)
      if ((suma += histograma[static_cast<size_t>(v)]) >= p * total) return v;
    return 255;
  };
  const int papel = Percentil(0.6);
  const int umbral = std::max(1, (papel + Percentil(0.002)) / 2);
  qint64 oscuros = 0;
  for (int v = 0; v < std::min(umbral, papel - 40); ++v) oscuros += histograma[static_cast<size_t>(v)];

  const ZXing::ImageView vista(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               static_cast<int>(gris.bytesPerLine()));
  const ZXing::Result r = ZXing::ReadBarcode(
      vista, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true).setTryRotate(true));
  if (!r.isValid()) {
    l.fallo = oscuros < total / 1000 ? QStringLiteral("está en blanco")
                                     : QStringLiteral("no se encuentra el código de la hoja: no es una hoja de "
                                                      "respuestas o está dañada");
    return l;
  }
  const auto codigo = H::Codigo::Leer(QString::fromStdWString(r.text()));
  if (!codigo) {
    l.fallo = QStringLiteral("su código no es el de una hoja de respuestas de zorval-temario");
    return l;
  }
  l.codigo = *codigo;
  // The code's corners give a first perspective; the corner marks, far apart, the one read by.
  // Only as a parallelogram: a pixel's error in a small square's perspective grows to
  // millimetres across the sheet, in an affine map it stays a pixel's.
  const auto& p = r.position();
  const QPointF arriba(p.topLeft().x, p.topLeft().y), derecha(p.topRight().x, p.topRight().y),
      abajo(p.bottomLeft().x, p.bottomLeft().y);
  const QPolygonF enImagen({arriba, derecha, derecha + abajo - arriba, abajo});
  QTransform primera;
  if (!QTransform::quadToQuad(Cuadro(H::Simbolo()), enImagen, primera)) {
    l.fallo = QStringLiteral("no se encuentra el código de la hoja");
    return l;
  }
  const double pxPorMm = std::sqrt(std::abs(primera.determinant()));
  QPolygonF marcas, centros;
  for (int e = 0; e < 4; ++e) {
    const auto m = BuscarMarca(gris, primera.map(H::CentroMarca(e)), pxPorMm, umbral);
    if (!m) {
      l.fallo = QStringLiteral("no se encuentran las marcas de sus esquinas");
      return l;
    }
    marcas << *m;
    centros << H::CentroMarca(e);
  }
  Pagina hoja{gris, {}};
  if (!QTransform::quadToQuad(centros, marcas, hoja.t)) {
    l.fallo = QStringLiteral("no se encuentran las marcas de sus esquinas");
    return l;
  }
  double tinta = 0;
  for (int e = 0; e < 4; ++e) tinta += hoja.Gris(H::Marca(e).marginsRemoved(QMarginsF(1.5, 1.5, 1.5, 1.5)), 6);
  hoja.tinta = tinta / 4;
  if (leida) leida->t = hoja.t, leida->hoja = true;
  hoja.papel = hoja.Gris(QRectF(90, 52, 40, 50), 12);
  if (hoja.papel - hoja.tinta < 60) {
    l.fallo = QStringLiteral("no se distinguen la tinta y el papel");
    return l;
  }
  std::vector<std::vector<double>> digitos(static_cast<size_t>(codigo->digitos)),
      preguntas(static_cast<size_t>(codigo->preguntas));
  std::vector<double> todas;
  for (int c = 0; c < codigo->digitos; ++c)
    for (int d = 0; d < 10; ++d)
      todas.push_back(digitos[static_cast<size_t>(c)].emplace_back(hoja.Oscuridad(H::CasillaDigito(c, d))));
  for (int k = 0; k < codigo->preguntas; ++k)
    for (int a = 0; a < 3; ++a)
      todas.push_back(preguntas[static_cast<size_t>(k)].emplace_back(hoja.Oscuridad(H::CasillaRespuesta(k, a))));
  std::nth_element(todas.begin(), todas.begin() + static_cast<qsizetype>(todas.size() / 2), todas.end());
  const double vacia = todas[todas.size() / 2];
  const auto Decidir = [vacia](std::vector<double> o) {
    for (double& x : o) x -= vacia;
    return Marcada(o);
  };
  for (const auto& o : digitos) {
    const int m = Decidir(o);
    l.numero += m >= 0 ? QChar(u'0' + m) : m == -1 ? QLatin1Char('-') : QLatin1Char('*');
  }
  for (const auto& o : preguntas) {
    const int m = Decidir(o);
    l.respuestas += m >= 0 ? QChar(u'A' + m) : m == -1 ? QLatin1Char('-') : QLatin1Char('*');
  }
  return l;
}

namespace {

// What was read, drawn over the page as it was scanned, smaller: rings of green where an
// answer is right, red where it is wrong, blue at the right box where it was missed, orange
// over a question that was doubtful.
class RevisionPdf : public ModuloExamen::Revision {
 public:
  explicit RevisionPdf(QIODevice* salida) : salida_(salida), escritor_(salida) {}
  ~RevisionPdf() override {
    if (pintor_.isActive()) pintor_.end();
  }
  bool Empezar() {
    escritor_.setPageSize(QPageSize(QPageSize::A4));
    escritor_.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    escritor_.setResolution(300);
    escritor_.setTitle(QStringLiteral("Revisión de la corrección"));
    escritor_.setCreator(QStringLiteral("zorval-temario"));
    return pintor_.begin(&escritor_);
  }
  bool Terminar() override { return pintor_.isActive() && pintor_.end(); }
  bool Fallada() const override { return !pintor_.isActive(); }

  void Pagina(const ModuloExamen::Lectura& l, const Leida& leida, const ModuloExamen::Repaso& repaso) {
    if (!pintor_.isActive() || (paginas_++ > 0 && !escritor_.newPage())) return;
    const QRectF sitio(0, 0, pintor_.device()->width(), pintor_.device()->height());
    QFont letra(QStringLiteral("Liberation Sans"));
    letra.setPointSizeF(10);
    pintor_.setFont(letra);
    const qreal renglon = QFontMetricsF(letra, &escritor_).height();
    pintor_.setPen(Qt::black);
    pintor_.drawText(QRectF(0, 0, sitio.width(), renglon), Qt::AlignLeft,
                     QStringLiteral("%1, página %2").arg(l.archivo).arg(l.pagina));
    const QString arriba = l.fallo.isEmpty() ? repaso.nota : QStringLiteral("No se ha leído: %1.").arg(l.fallo);
    pintor_.setPen(l.fallo.isEmpty() ? Qt::black : Qt::red);
    pintor_.drawText(QRectF(0, renglon, sitio.width(), renglon), Qt::AlignLeft, arriba);
    if (leida.gris.isNull()) return;
    // The page at some 100 dpi: enough to see each box, and the review stays small.
    const QRectF caja(0, 2.5 * renglon, sitio.width(), sitio.height() - 2.5 * renglon);
    const QImage pequena = leida.gris.scaled(QSize(800, 1100), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qreal k = std::min(caja.width() / pequena.width(), caja.height() / pequena.height());
    pintor_.save();
    pintor_.translate(caja.topLeft());
    pintor_.scale(k, k);
    pintor_.drawImage(0, 0, pequena);
    if (leida.hoja && !repaso.clave.isEmpty()) {
      const qreal f = static_cast<qreal>(pequena.width()) / leida.gris.width();
      const auto Anillo = [&](const QRectF& casilla, const QColor& color) {
        const QPolygonF p = leida.t.map(QPolygonF(casilla.marginsAdded(QMarginsF(1, 1, 1, 1))));
        QPolygonF q;
        for (const QPointF& x : p) q << x * f;
        pintor_.setPen(QPen(color, 1.6));
        pintor_.setBrush(Qt::NoBrush);
        pintor_.drawEllipse(q.boundingRect());
      };
      for (int i = 0; i < l.respuestas.size() && i < repaso.clave.size(); ++i) {
        const QChar r = l.respuestas[i];
        const int bien = repaso.clave[i].unicode() - u'A';
        if (r == QLatin1Char('*')) {
          for (int a = 0; a < 3; ++a) Anillo(H::CasillaRespuesta(i, a), QColor(255, 140, 0));
        } else if (r == repaso.clave[i]) {
          Anillo(H::CasillaRespuesta(i, bien), QColor(0, 150, 0));
        } else {
          if (r != QLatin1Char('-')) Anillo(H::CasillaRespuesta(i, r.unicode() - u'A'), Qt::red);
          Anillo(H::CasillaRespuesta(i, bien), Qt::blue);
        }
      }
      for (int c = 0; c < l.numero.size(); ++c)
        if (l.numero[c] == QLatin1Char('*') || l.numero[c] == QLatin1Char('-'))
          Anillo(H::CasillaEscrita(c), QColor(255, 140, 0));
    }
    pintor_.restore();
  }

 private:
  QIODevice* salida_;
  QPdfWriter escritor_;
  QPainter pintor_;
  int paginas_ = 0;
};

}  // namespace

ModuloExamen::Revision* Revision(QIODevice* salida) {
  auto r = std::make_unique<RevisionPdf>(salida);
  if (!r->Empezar()) return nullptr;
  return r.release();
}

std::optional<QByteArray> Metadatos(const QString& pdf, QString* fallo) {
  const std::unique_ptr<Poppler::Document> d = Poppler::Document::load(pdf);
  if (!d || d->isLocked()) {
    *fallo = QStringLiteral("no es un PDF que se pueda leer");
    return std::nullopt;
  }
  return d->metadata().toUtf8();
}

bool Leer(const QString& ruta, const std::function<ModuloExamen::Repaso(const ModuloExamen::Lectura&)>& cada,
          ModuloExamen::Revision* revision, QString* fallo) {
  const auto Dar = [&](ModuloExamen::Lectura& l, const Leida& leida) {
    const ModuloExamen::Repaso repaso = cada(l);
    if (revision) static_cast<RevisionPdf*>(revision)->Pagina(l, leida, repaso);
  };
  QFile archivo(ruta);
  if (!archivo.open(QIODevice::ReadOnly)) {
    *fallo = archivo.errorString();
    return false;
  }
  const QByteArray inicio = archivo.peek(8);
  archivo.close();
  if (inicio.startsWith("%PDF-")) {
    const std::unique_ptr<Poppler::Document> d = Poppler::Document::load(ruta);
    if (!d || d->isLocked() || d->numPages() < 1) {
      *fallo = QStringLiteral("el PDF está dañado o cerrado con contraseña");
      return false;
    }
    for (int i = 0; i < d->numPages(); ++i) {
      const std::unique_ptr<Poppler::Page> p = d->page(i);
      ModuloExamen::Lectura l;
      Leida leida;
      if (p) {
        l = LeerImagen(p->renderToImage(kPuntosPorPulgada, kPuntosPorPulgada), &leida);
      } else {
        l.fallo = QStringLiteral("la página no se puede leer");
      }
      l.archivo = ruta;
      l.pagina = i + 1;
      Dar(l, leida);
    }
    return true;
  }
  // A page scanned at 600 dpi in colour is more than Qt's default limit; it is read at about
  // the resolution PDFs are drawn at, which is all the boxes need.
  QImageReader::setAllocationLimit(1024);
  // The format from the file's first bytes, not by asking every reader in turn (the TIFF one
  // would say on stderr what it made of each other file).
  const char* formato = inicio.startsWith("\x89PNG")                                            ? "png"
                        : inicio.startsWith("\xff\xd8\xff")                                     ? "jpeg"
                        : inicio.startsWith("II*") || inicio.startsWith(QByteArray("MM\0*", 4)) ? "tiff"
                                                                                                : nullptr;
  QImageReader lector(ruta, formato);
  lector.setAutoTransform(true);
  if (!formato || !lector.canRead()) {
    *fallo = QStringLiteral("no es un PDF ni una imagen PNG, JPEG o TIFF que se pueda leer");
    return false;
  }
  // A TIFF may hold several pages; the other formats, one.
  const int imagenes = std::max(1, lector.imageCount());
  for (int i = 0; i < imagenes; ++i) {
    if (i > 0 && !lector.jumpToNextImage()) break;
    const QSize tamano = lector.size();
    const int largo = std::max(tamano.width(), tamano.height());
    if (largo > kLadoMayor) lector.setScaledSize(tamano.scaled(kLadoMayor, kLadoMayor, Qt::KeepAspectRatio));
    const QImage imagen = lector.read();
    if (imagen.isNull() && i == 0 && imagenes == 1) {
      *fallo = QStringLiteral("la imagen está dañada (%1)").arg(lector.errorString());
      return false;
    }
    Leida leida;
    ModuloExamen::Lectura l = imagen.isNull() ? ModuloExamen::Lectura{} : LeerImagen(imagen, &leida);
    if (imagen.isNull()) l.fallo = QStringLiteral("la imagen está dañada (%1)").arg(lector.errorString());
    l.archivo = ruta;
    l.pagina = i + 1;
    Dar(l, leida);
  }
  return true;
}

}  // namespace LecturaHojas
