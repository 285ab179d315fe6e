// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a printout: a bare Qt program that reads a syllabus, wraps it as the program
// does, and draws on the default printer only the rows with text, on the same pages (same
// paper, margins, font and row pitch). Prints the milliseconds from the first record read to
// the end of the document.
//   impresion_suelo TEMARIO.pre
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "formato/RanuraArchivo.h"
#include "platform/ImpresoraQt.h"
#include "print/Impresion.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QElapsedTimer reloj;
  reloj.start();
  RanuraArchivo ranura;
  ranura.Abrir(QString::fromLocal8Bit(argv[1]));

  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  QPrinter impresora(info, QPrinter::HighResolution);
  impresora.setPageSize(info.defaultPageSize());
  impresora.setPageMargins(QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter);
  QPainter pintor;
  if (!pintor.begin(&impresora)) return 1;
  QFont letra(QStringLiteral("Liberation Mono"));
  letra.setPointSizeF(10);
  pintor.setFont(letra);
  const qreal ascenso = QFontMetricsF(letra, &impresora).ascent();
  const qreal paso = impresora.resolution() / 6.0;
  const qreal alto = impresora.pageRect(QPrinter::DevicePixel).height();
  qreal y = 0;
  const auto fila = [&](const QString& texto) {
    if (y > 0 && y + paso > alto) {
      impresora.newPage();
      y = 0;
    }
    if (!texto.trimmed().isEmpty()) pintor.drawText(QPointF(0, y + ascenso), texto);
    y += paso;
  };
  const auto linea = [&](const QString& texto) {
    for (const QString& f : LineasImpresas(texto)) fila(f);
  };
  for (std::int64_t n = 1; n <= ranura.NumRegistros(); ++n) {
    const RegPregunta r = ranura.Leer(n);
    linea(QString::number(n) + QLatin1Char('-') + Impresion::PonerSalLinRetCar(r.Enunciado));
    linea(QStringLiteral("A-") + Impresion::PonerSalLinRetCar(r.Correcta));
    linea(QStringLiteral("B-") + Impresion::PonerSalLinRetCar(r.Falsa1));
    linea(QStringLiteral("C-") + Impresion::PonerSalLinRetCar(r.Falsa2));
    linea(QString(65, QLatin1Char('-')) + QChar(13));
  }
  ranura.Cerrar();
  if (!pintor.end()) return 1;
  std::printf("%lld\n", static_cast<long long>(reloj.elapsed()));
  return 0;
}
