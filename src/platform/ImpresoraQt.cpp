#include "platform/ImpresoraQt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include "platform/Errores.h"

QStringList LineasImpresas(const QString& texto) {
  QStringList lineas;
  QString actual;
  const qsizetype n = texto.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = texto.at(i);
    const bool siguienteCr = i + 1 < n && texto.at(i + 1) == QChar(13);
    const bool siguienteLf = i + 1 < n && texto.at(i + 1) == QChar(10);
    if (c == QChar(13)) {
      lineas.push_back(actual);
      actual.clear();
      if (siguienteLf) ++i;
    } else if (c == QChar(10)) {
      if (siguienteCr) continue;  // the CR that follows breaks the line
      lineas.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  lineas.push_back(actual);
  return lineas;
}

struct ImpresoraQt::Estado {
  std::unique_ptr<QPrinter> impresora;
  std::unique_ptr<QPainter> pintor;
  qreal y = 0;  // top of the next line on the page, in device units

  bool Abierto() const { return pintor && pintor->isActive(); }
  void Soltar() {
    pintor.reset();
    impresora.reset();
    y = 0;
  }
};

ImpresoraQt::ImpresoraQt() : e_(std::make_unique<Estado>()) {}

ImpresoraQt::~ImpresoraQt() {
  // A document still open is ended, so that what was printed is not lost.
  if (e_->Abierto()) e_->pintor->end();
}

namespace {
[[noreturn]] void FalloImpresora() { throw ErrorPlataforma(Err::ErrorImpresora); }
}  // namespace

void ImpresoraQt::ImprimirLinea(const QString& texto) {
  Estado& e = *e_;
  if (!e.Abierto()) {
    // The document begins with its first line.
    e.Soltar();
    const QPrinterInfo predeterminada = QPrinterInfo::defaultPrinter();
    if (predeterminada.isNull()) FalloImpresora();
    e.impresora = std::make_unique<QPrinter>(predeterminada, QPrinter::HighResolution);
    e.pintor = std::make_unique<QPainter>();
    if (!e.impresora->isValid() || !e.pintor->begin(e.impresora.get()) ||
        e.impresora->printerState() == QPrinter::Error) {
      e.Soltar();
      FalloImpresora();
    }
  }

  const QFontMetricsF medidas = e.pintor->fontMetrics();
  const qreal alto = medidas.lineSpacing();
  const qreal altoPagina = e.impresora->pageRect(QPrinter::DevicePixel).height();
  for (const QString& linea : LineasImpresas(texto)) {
    // A line that no longer fits goes to the next page.
    if (e.y > 0 && e.y + medidas.height() > altoPagina) {
      if (!e.impresora->newPage()) FalloImpresora();
      e.y = 0;
    }
    if (!linea.isEmpty()) e.pintor->drawText(QPointF(0, e.y + medidas.ascent()), linea);
    e.y += alto;
  }
  if (e.impresora->printerState() == QPrinter::Error) FalloImpresora();
}

void ImpresoraQt::FinDocumento() {
  Estado& e = *e_;
  if (!e.pintor) return;
  const bool abierto = e.Abierto();
  const bool terminado = abierto && e.pintor->end();
  const bool fallo = !terminado || e.impresora->printerState() == QPrinter::Error;
  e.Soltar();
  if (abierto && fallo) FalloImpresora();
}
