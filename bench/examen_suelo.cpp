// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of zorval-temario examen: a bare Qt program that reads a syllabus and draws the
// same pages as the exam (each model's rows, from the same draws of a seed and the same page
// breaks, the answer sheets' boxes and letters, the key page) into a PDF on the same paper,
// margins, font and row pitch, with no code on the sheets, no key inside and no nameless file.
//   examen_suelo TEMARIO.pre SALIDA.pdf [N]
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

#include "formato/Hoja.h"
#include "formato/RegPregunta.h"
#include "formato/Sorteo.h"
#include "temario/HojaRespuestas.h"
#include "temario/PaginasExamen.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) return 2;
  QFile entrada(QFile::decodeName(argv[1]));
  if (!entrada.open(QIODevice::ReadOnly)) return 1;
  const QByteArray datos = entrada.readAll();
  const int modelos = argc > 3 ? std::atoi(argv[3]) : 26;
  const int n = static_cast<int>(datos.size() / LongRegistro);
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
  const int filas = static_cast<int>(pdf.pageLayout().paintRect(QPageLayout::Millimeter).height() / 25.4 * 6 + 1e-6);
  int paginas = 0;
  const auto Pagina = [&](const QStringList& texto) {
    if (paginas++ > 0) pdf.newPage();
    for (int r = 0; r < texto.size(); ++r)
      if (!texto[r].trimmed().isEmpty()) pintor.drawText(QPointF(0, r * paso + ascenso), texto[r]);
  };
  std::vector<RegPregunta> regs;
  for (int k = 0; k < n; ++k) regs.push_back(RegPregunta::DesdeBytes(datos.mid(k * LongRegistro, LongRegistro)));
  const QString titulo = QStringLiteral("Examen");
  SorteoSembrado sorteo(1);
  std::vector<QString> claves;
  for (int m = 0; m < modelos; ++m) {
    const Examen::Modelo modelo = Examen::Sortear(sorteo, n, false);
    claves.push_back(modelo.Clave());
    std::vector<QStringList> preguntas;
    std::vector<int> altos;
    for (int k = 0; k < n; ++k) {
      preguntas.push_back(Examen::FilasDePregunta(k + 1,
                                                  regs[static_cast<size_t>(modelo.orden[static_cast<size_t>(k)])],
                                                  modelo.posiciones[static_cast<size_t>(k)])
                          << QString());
      altos.push_back(static_cast<int>(preguntas.back().size()));
    }
    const int primera = static_cast<int>(Examen::PrimeraCabecera(titulo, u'A', 1, 1, 0.5).size());
    const auto partes = Examen::Paginar(altos, filas - 2, filas - primera);
    for (size_t h = 0; h < partes.size(); ++h) {
      QStringList texto = h == 0 ? Examen::PrimeraCabecera(titulo, QChar(u'A' + m), 1, 1, 0.5)
                                 : Examen::Cabecera(titulo, QChar(u'A' + m), 1, 1);
      for (const Examen::Tramo& t : partes[h])
        texto += preguntas[static_cast<size_t>(t.pregunta)].mid(t.desde, t.hasta - t.desde);
      Pagina(texto);
    }
  }
  // The sheets' boxes and letters, in millimetres from the margins' corner.
  const qreal mm = pdf.resolution() / 25.4;
  const QPointF origen((210 - HojaRespuestas::kAncho) / 2 - Hoja::kMargenesMm.left(),
                       HojaRespuestas::kArriba - Hoja::kMargenesMm.top());
  const auto R = [&](const QRectF& r) { return QRectF((r.topLeft() + origen) * mm, r.size() * mm); };
  const int hojas = (n + HojaRespuestas::kPorPagina - 1) / HojaRespuestas::kPorPagina;
  for (int m = 0; m < modelos; ++m)
    for (int h = 0; h < hojas; ++h) {
      if (paginas++ > 0) pdf.newPage();
      for (int e = 0; e < 4; ++e) pintor.fillRect(R(HojaRespuestas::Marca(e)), Qt::black);
      for (int c = 0; c < 4; ++c)
        for (int d = 0; d < 10; ++d) {
          pintor.drawRect(R(HojaRespuestas::CasillaDigito(c, d)));
          pintor.drawText(R(HojaRespuestas::CasillaDigito(c, d)), Qt::AlignCenter, QString::number(d));
        }
      for (int k = 0; k < std::min(HojaRespuestas::kPorPagina, n - h * HojaRespuestas::kPorPagina); ++k)
        for (int l = 0; l < 3; ++l) {
          pintor.drawRect(R(HojaRespuestas::CasillaRespuesta(k, l)));
          pintor.drawText(R(HojaRespuestas::CasillaRespuesta(k, l)), Qt::AlignCenter, QString(QChar(u'A' + l)));
        }
    }
  for (const QStringList& p : Examen::PaginasDeClave(titulo, claves, filas)) Pagina(p);
  return pintor.end() ? 0 : 1;
}
