// SPDX-License-Identifier: GPL-3.0-or-later
// The exam's PDF module (libzorval-examen.so): the only part of zorval-temario that links Qt
// Gui. Pages of rows in the program's printout's paper, margins, font and row pitch
// (formato/Hoja.h), and the answer sheets; text drawn as text, so the PDF can be read and
// searched, the letters in the sheet's boxes too.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <memory>

#include "formato/Hoja.h"
#include "temario/HojaRespuestas.h"
#include "temario/ModuloExamen.h"
#include "temario/modulo/LecturaHojas.h"

namespace {

bool SoloBlancos(const QString& fila) {
  for (const QChar c : fila)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

class DocumentoPdfQt : public ModuloExamen::DocumentoPdf {
 public:
  explicit DocumentoPdfQt(QIODevice* salida) : escritor_(salida) {}
  ~DocumentoPdfQt() override {
    if (pintor_.isActive()) pintor_.end();
  }

  bool Empezar(ModuloExamen::Papel papel, const QString& titulo, const QByteArray& xmp) {
    escritor_.setPageSize(QPageSize(papel == ModuloExamen::Papel::Carta ? QPageSize::Letter : QPageSize::A4));
    escritor_.setPageMargins(Hoja::kMargenesMm, QPageLayout::Millimeter);
    escritor_.setTitle(titulo);
    if (!xmp.isEmpty()) escritor_.setDocumentXmpMetadata(xmp);
    escritor_.setCreator(QStringLiteral("zorval-temario"));
    if (!pintor_.begin(&escritor_)) return false;
    QFont letra(QString::fromLatin1(Hoja::kLetra));
    letra.setStyleHint(QFont::TypeWriter);
    letra.setFixedPitch(true);
    letra.setPointSizeF(Hoja::kPuntosLetra);
    pintor_.setFont(letra);
    const QFontMetricsF medidas(pintor_.font(), &escritor_);
    ascenso_ = medidas.ascent();
    paso_ = qMax(escritor_.resolution() / Hoja::kFilasPorPulgada, medidas.height());
    // Rows of a sixth of an inch in the paper's height between its margins, from millimetres:
    // the painter's rectangle, rounded to whole points and pixels, can miss the last one by a hair.
    const qreal alto = escritor_.pageLayout().paintRect(QPageLayout::Millimeter).height();
    filas_ = qMax(1, static_cast<int>(alto / 25.4 * Hoja::kFilasPorPulgada + 1e-6));
    letra_ = letra;
    return true;
  }

  int FilasPorPagina() const override { return filas_; }

  bool Pagina(const QStringList& filas) override {
    if (paginas_++ > 0 && !escritor_.newPage()) return false;
    qreal y = 0;
    for (const QString& fila : filas) {
      if (!SoloBlancos(fila)) pintor_.drawText(QPointF(0, y + ascenso_), fila);
      y += paso_;
    }
    return pintor_.isActive();
  }

  bool HojaDeRespuestas(const QString& titulo, const HojaRespuestas::Codigo& codigo) override {
    namespace H = HojaRespuestas;
    if (paginas_++ > 0 && !escritor_.newPage()) return false;
    // From the sheet's millimetres to the painter's pixels, whose origin is the margins' corner.
    const qreal mm = escritor_.resolution() / 25.4;
    const QSizeF papel = escritor_.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margenes = escritor_.pageLayout().margins(QPageLayout::Millimeter);
    const QPointF origen((papel.width() - H::kAncho) / 2 - margenes.left(), H::kArriba - margenes.top());
    const auto R = [&](const QRectF& r) { return QRectF((r.topLeft() + origen) * mm, r.size() * mm); };
    pintor_.save();
    const auto Letra = [&](double puntos, bool negrita) {
      QFont f(QStringLiteral("Liberation Sans"));
      f.setPointSizeF(puntos);
      f.setBold(negrita);
      pintor_.setFont(f);
    };
    pintor_.setPen(Qt::NoPen);
    pintor_.setBrush(Qt::black);
    for (int e = 0; e < 4; ++e) pintor_.drawRect(R(H::Marca(e)));
    // The code, a module a square, with no quiet zone of its own: the paper around it is blank.
    const ZXing::BitMatrix qr = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                    .setMargin(0)
                                    .setEccLevel(3)
                                    .encode(codigo.Texto().toStdString(), 0, 0);
    const QRectF donde = R(H::Simbolo());
    const qreal modulo = donde.width() / qMax(1, qr.width());
    QPainterPath modulos;
    for (int y = 0; y < qr.height(); ++y)
      for (int x = 0; x < qr.width(); ++x)
        if (qr.get(x, y)) modulos.addRect(donde.left() + x * modulo, donde.top() + y * modulo, modulo, modulo);
    modulos.setFillRule(Qt::WindingFill);
    pintor_.drawPath(modulos);

    pintor_.setPen(Qt::black);
    pintor_.setBrush(Qt::NoBrush);
    const auto Texto = [&](const QRectF& mmRect, int banderas, const QString& t) {
      pintor_.drawText(R(mmRect), banderas, t);
    };
    Letra(16, true);
    Texto({14, 2, 120, 9}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Hoja de respuestas"));
    Letra(11, false);
    Texto({14, 11, 120, 7}, Qt::AlignLeft | Qt::AlignVCenter,
          QFontMetricsF(pintor_.font(), &escritor_).elidedText(titulo, Qt::ElideRight, 120 * mm));
    Letra(11, true);
    Texto({14, 18, 120, 7}, Qt::AlignLeft | Qt::AlignVCenter,
          codigo.paginas == 1
              ? QStringLiteral("Modelo %1").arg(codigo.modelo)
              : QStringLiteral("Modelo %1   Hoja %2 de %3").arg(codigo.modelo).arg(codigo.pagina).arg(codigo.paginas));
    Letra(8, false);
    Texto({14, 25, 120, 5}, Qt::AlignLeft | Qt::AlignVCenter,
          QStringLiteral("Marque con una cruz la casilla de cada respuesta y las cifras de su número."));
    const QRectF nombre = H::CajaNombre();
    Texto({nombre.left(), nombre.top() - 4, 60, 4}, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Nombre"));
    pintor_.setPen(QPen(Qt::black, 0.3 * mm));
    pintor_.drawRect(R(nombre));

    const QRectF primera = H::CasillaEscrita(0);
    pintor_.setPen(Qt::black);
    Texto({primera.left(), primera.top() - 4, 80, 4}, Qt::AlignLeft | Qt::AlignBottom,
          QStringLiteral("Número de alumno"));
    // A box's letter inside it, light: in the text layer, and little for the reader to see.
    const QPen borde(Qt::black, 0.25 * mm);
    const QPen gris(QColor(170, 170, 170));
    const auto Casilla = [&](const QRectF& r, const QString& letra) {
      pintor_.setPen(borde);
      pintor_.drawRect(R(r));
      pintor_.setPen(gris);
      Texto(r, Qt::AlignCenter, letra);
    };
    Letra(7, false);
    for (int c = 0; c < codigo.digitos; ++c) {
      pintor_.setPen(borde);
      pintor_.drawRect(R(H::CasillaEscrita(c)));
      for (int d = 0; d < 10; ++d) Casilla(H::CasillaDigito(c, d), QString::number(d));
    }
    Letra(8, false);
    pintor_.setPen(Qt::black);
    const QRectF fila0 = H::NumeroPregunta(0);
    Texto({fila0.left(), fila0.top() - 5, 80, 4}, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Respuestas"));
    for (int k = 0; k < codigo.preguntas; ++k) {
      Letra(9, true);
      pintor_.setPen(Qt::black);
      Texto(H::NumeroPregunta(k), Qt::AlignRight | Qt::AlignVCenter, QString::number(codigo.primera + k));
      Letra(7, false);
      for (int l = 0; l < 3; ++l) Casilla(H::CasillaRespuesta(k, l), QString(QChar(u'A' + l)));
    }
    pintor_.restore();
    return pintor_.isActive();
  }

  bool Terminar() override { return pintor_.isActive() && pintor_.end(); }

 private:
  QPdfWriter escritor_;
  QPainter pintor_;
  qreal paso_ = 0;
  qreal ascenso_ = 0;
  int filas_ = 1;
  int paginas_ = 0;
  QFont letra_;
};

// Qt's own notes (a session folder not set, and the like) are not the tool's to tell: it says
// what went wrong in its own words.
QtMessageHandler previo = nullptr;
void SoloLoGrave(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if ((tipo == QtCriticalMsg || tipo == QtFatalMsg) && previo) previo(tipo, contexto, texto);
}

QCoreApplication* Aplicacion(int& argc, char** argv) {
  previo = qInstallMessageHandler(SoloLoGrave);
  // Fonts without a display: nothing is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return new QGuiApplication(argc, argv);
}

ModuloExamen::DocumentoPdf* Documento(QIODevice* salida, ModuloExamen::Papel papel, const QString& titulo,
                                      const QByteArray& xmp) {
  auto documento = std::make_unique<DocumentoPdfQt>(salida);
  if (!documento->Empezar(papel, titulo, xmp)) return nullptr;
  return documento.release();
}

const ModuloExamen::Entrada kEntrada{Aplicacion, Documento, LecturaHojas::Metadatos, LecturaHojas::Revision,
                                     LecturaHojas::Leer};

}  // namespace

extern "C" Q_DECL_EXPORT const ModuloExamen::Entrada* zorval_examen() { return &kEntrada; }
