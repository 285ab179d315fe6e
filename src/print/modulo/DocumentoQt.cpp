// SPDX-License-Identifier: GPL-3.0-or-later
// The printing module (libzorval-impresora.so): the only part of the program that links Qt
// Print Support, loaded from the program folder with the first printed line.
//
// The page: the printer's own paper (A4 or Letter as it is set up), margins of 20 mm on the
// left and 15 mm elsewhere, or the printer's own where that is larger, and Liberation Mono, a
// TrueType font whose text survives a PostScript printing chain (PDF printers included), at
// 10 point: 12 characters an inch, so the widest row a printout makes (a five-digit number,
// "-", and 75 characters) fits A4 and Letter; rows are 6 to the inch.
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <memory>

#include "platform/ImpresoraQt.h"

namespace {
// The page, shared with the syllabus tool's exam.
constexpr qreal kPuntosLetra = Hoja::kPuntosLetra;
constexpr qreal kLineasPorPulgada = Hoja::kFilasPorPulgada;
constexpr int kColumnas = Hoja::kColumnas;
const QMarginsF& kMargenesMm = Hoja::kMargenesMm;

QFont LetraDeImpresion(qreal puntos) {
  QFont letra(QString::fromLatin1(Hoja::kLetra));
  letra.setStyleHint(QFont::TypeWriter);
  letra.setFixedPitch(true);
  letra.setPointSizeF(puntos);
  return letra;
}

bool SoloBlancos(const QString& fila) {
  for (const QChar c : fila)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

// The longest start of fila that fits in ancho (at least one character, so a row always advances).
qsizetype CabeEn(const QFontMetricsF& medidas, const QString& fila, qreal ancho) {
  qsizetype n = fila.size();
  while (n > 1 && medidas.horizontalAdvance(fila.left(n)) > ancho) --n;
  return n;
}

// Qt's print engine on CUPS takes job options as name, value pairs under this key.
constexpr auto kOpcionesCups = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer that makes PDF files through PostScript (cups-pdf, the desktop's PDF printer)
// keeps the text readable only if PDF is turned to PostScript by Cairo: the default
// renderer turns every glyph of an embedded font into a drawing with no character behind it.
void TextoLegibleEnPdf(QPrinter& impresora, const QPrinterInfo& info) {
  if (!info.makeAndModel().contains(QLatin1String("PDF"), Qt::CaseInsensitive)) return;
  QStringList opciones = impresora.printEngine()->property(kOpcionesCups).toStringList();
  opciones << QStringLiteral("pdftops-renderer") << QStringLiteral("pdftocairo");
  impresora.printEngine()->setProperty(kOpcionesCups, opciones);
}

class DocumentoQt : public DocumentoImpreso {
 public:
  DocumentoQt(const QPrinterInfo& impresora, const QString& nombre)
      : info_(impresora), impresora_(impresora, QPrinter::HighResolution) {
    impresora_.setDocName(nombre);  // the job's name in the queue, and a PDF printer's file name
  }

  ~DocumentoQt() override {
    if (pintor_.isActive()) pintor_.end();
  }

  bool Empezar() {
    if (!impresora_.isValid()) return false;
    // The printer's paper as the queue is set up (Qt would take the locale's instead).
    if (info_.defaultPageSize().isValid()) impresora_.setPageSize(info_.defaultPageSize());
    QPageLayout pagina = impresora_.pageLayout();
    pagina.setUnits(QPageLayout::Millimeter);
    const QMarginsF minimos = pagina.minimumMargins();
    const QMarginsF margenes(qMax(kMargenesMm.left(), minimos.left()), qMax(kMargenesMm.top(), minimos.top()),
                             qMax(kMargenesMm.right(), minimos.right()), qMax(kMargenesMm.bottom(), minimos.bottom()));
    impresora_.setPageMargins(margenes, QPageLayout::Millimeter);
    TextoLegibleEnPdf(impresora_, info_);
    if (!pintor_.begin(&impresora_) || impresora_.printerState() == QPrinter::Error) return false;
    area_ = impresora_.pageRect(QPrinter::DevicePixel);

    // On a printer whose own margins leave less room, a smaller size keeps every row whole.
    QFont letra = LetraDeImpresion(kPuntosLetra);
    pintor_.setFont(letra);
    const qreal ancho = pintor_.fontMetrics().horizontalAdvance(QString(kColumnas, QLatin1Char('M')));
    if (ancho > area_.width()) {
      letra.setPointSizeF(kPuntosLetra * area_.width() / ancho * 0.99);
      pintor_.setFont(letra);
    }
    const QFontMetricsF medidas(pintor_.font(), &impresora_);
    ascenso_ = medidas.ascent();
    paso_ = qMax(impresora_.resolution() / kLineasPorPulgada, medidas.height());
    return true;
  }

  bool ImprimirFilas(const QStringList& filas) override {
    for (const QString& fila : filas) {
      if (fila.size() <= kColumnas) {
        if (!Fila(fila)) return false;
        continue;
      }
      // Wider than a printout's row (never made by the program): it goes on in the next row.
      const QFontMetricsF medidas(pintor_.font(), &impresora_);
      QString resto = fila;
      do {
        const qsizetype cabe = CabeEn(medidas, resto, area_.width());
        if (!Fila(resto.left(cabe))) return false;
        resto.remove(0, cabe);
      } while (!resto.isEmpty());
    }
    return impresora_.printerState() != QPrinter::Error;
  }

  bool Terminar() override {
    return pintor_.isActive() && pintor_.end() && impresora_.printerState() != QPrinter::Error;
  }

 private:
  // One row; blanks take their place on the page and draw nothing.
  bool Fila(const QString& fila) {
    // A row that no longer fits goes to the next page.
    if (y_ > 0 && y_ + paso_ > area_.height()) {
      if (!impresora_.newPage()) return false;
      y_ = 0;
    }
    if (!SoloBlancos(fila)) pintor_.drawText(QPointF(0, y_ + ascenso_), fila);
    y_ += paso_;
    return true;
  }

  QPrinterInfo info_;
  QPrinter impresora_;
  QPainter pintor_;
  QRectF area_;
  qreal y_ = 0;  // top of the next row, from the top of the printable area
  qreal paso_ = 0;
  qreal ascenso_ = 0;
};
}  // namespace

extern "C" Q_DECL_EXPORT DocumentoImpreso* zorval_documento_impreso(const QString& nombre) {
  const QPrinterInfo predeterminada = QPrinterInfo::defaultPrinter();
  if (predeterminada.isNull()) return nullptr;
  auto documento = std::make_unique<DocumentoQt>(predeterminada, nombre);
  if (!documento->Empezar()) return nullptr;
  return documento.release();
}
