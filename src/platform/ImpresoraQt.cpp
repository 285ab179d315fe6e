#include "platform/ImpresoraQt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include "formato/Errores.h"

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

namespace {
// The printing system's own defaults for text (CUPS prints plain text so): Courier at 10
// characters and 6 lines per inch, which is 12 point.
constexpr qreal kPuntosLetra = 12;
constexpr qreal kLineasPorPulgada = 6;

QFont LetraDeImpresora() {
  QFont letra(QStringLiteral("Courier"));
  letra.setStyleHint(QFont::TypeWriter);
  letra.setFixedPitch(true);
  letra.setPointSizeF(kPuntosLetra);
  return letra;
}

// The longest start of linea that fits in ancho (at least one character, so a row always advances).
qsizetype CabeEn(const QFontMetricsF& medidas, const QString& linea, qreal ancho) {
  qsizetype n = linea.size();
  while (n > 1 && medidas.horizontalAdvance(linea.left(n)) > ancho) --n;
  return n;
}
}  // namespace

struct ImpresoraQt::Estado {
  std::unique_ptr<QPrinter> impresora;
  std::unique_ptr<QPainter> pintor;
  qreal y = 0;  // top of the next line on the page, in device units
  qreal paso = 0;  // from one line to the next, in device units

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
    // The paper's printable area as the printer gives it, not margins of our own.
    if (e.impresora->isValid()) {
      const QPageLayout pagina = e.impresora->pageLayout();
      e.impresora->setPageMargins(pagina.minimumMargins(), pagina.units());
    }
    if (!e.impresora->isValid() || !e.pintor->begin(e.impresora.get()) ||
        e.impresora->printerState() == QPrinter::Error) {
      e.Soltar();
      FalloImpresora();
    }
    // The printer's font, not the one the application's controls were sized for.
    e.pintor->setFont(LetraDeImpresora());
    e.paso = e.impresora->resolution() / kLineasPorPulgada;
  }

  const QFontMetricsF medidas = e.pintor->fontMetrics();
  const QRectF area = e.impresora->pageRect(QPrinter::DevicePixel);
  const qreal alto = qMax(e.paso, medidas.height());
  for (QString linea : LineasImpresas(texto)) {
    // A line wider than the paper goes on in the next row: nothing is cut at the edge.
    do {
      // A row that no longer fits goes to the next page.
      if (e.y > 0 && e.y + alto > area.height()) {
        if (!e.impresora->newPage()) FalloImpresora();
        e.y = 0;
      }
      const qsizetype cabe = CabeEn(medidas, linea, area.width());
      if (!linea.isEmpty()) e.pintor->drawText(QPointF(0, e.y + medidas.ascent()), linea.left(cabe));
      linea.remove(0, cabe);
      e.y += e.paso;
    } while (!linea.isEmpty());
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
