// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of zorval-temario examen: a bare Qt program that reads a syllabus and draws the
// rows of N models (the printout's rows, formato/Hoja, for draws from a seed) into a PDF on
// the same paper, margins, font and row pitch, a row after another, with no header, no key,
// no page kept whole and no nameless file.
//   examen_suelo TEMARIO.pre SALIDA.pdf [N]
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "formato/Hoja.h"
#include "formato/RegPregunta.h"
#include "formato/Sorteo.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) return 2;
  QFile entrada(QFile::decodeName(argv[1]));
  if (!entrada.open(QIODevice::ReadOnly)) return 1;
  const QByteArray datos = entrada.readAll();
  const int modelos = argc > 3 ? std::atoi(argv[3]) : 26;
  QPdfWriter pdf(QFile::decodeName(argv[2]));
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(Hoja::kMargenesMm, QPageLayout::Millimeter);
  QPainter pintor;
  if (!pintor.begin(&pdf)) return 1;
  QFont letra(QString::fromLatin1(Hoja::kLetra));
  letra.setPointSizeF(Hoja::kPuntosLetra);
  pintor.setFont(letra);
  const qreal ascenso = QFontMetricsF(letra, &pdf).ascent();
  const qreal paso = pdf.resolution() / Hoja::kFilasPorPulgada;
  const qreal alto = pdf.height();
  qreal y = 0;
  SorteoSembrado sorteo(1);
  for (int m = 0; m < modelos; ++m) {
    for (qsizetype k = 0; k < datos.size() / LongRegistro; ++k) {
      const RegPregunta r = RegPregunta::DesdeBytes(datos.mid(k * LongRegistro, LongRegistro));
      for (const QString& fila : Hoja::FilasDePregunta(static_cast<qint16>(k + 1), r, sorteo.Posicion())) {
        if (y > 0 && y + paso > alto) {
          pdf.newPage();
          y = 0;
        }
        if (!fila.trimmed().isEmpty()) pintor.drawText(QPointF(0, y + ascenso), fila);
        y += paso;
      }
    }
  }
  return pintor.end() ? 0 : 1;
}
