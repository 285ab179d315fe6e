// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of zorval-temario corregir: every page of a PDF drawn by Poppler at a resolution
// and thrown away, as a program that must look at every pixel of a scan once does at least.
//   corregir_suelo ESCANEO.pdf [PPP]
#include <poppler-qt6.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  const double ppp = argc > 2 ? std::atof(argv[2]) : 300;
  const std::unique_ptr<Poppler::Document> d = Poppler::Document::load(QString::fromLocal8Bit(argv[1]));
  if (!d) return 1;
  qint64 pixeles = 0;
  for (int i = 0; i < d->numPages(); ++i) {
    const QImage imagen = d->page(i)->renderToImage(ppp, ppp);
    pixeles += static_cast<qint64>(imagen.width()) * imagen.height();
  }
  std::printf("%lld\n", static_cast<long long>(pixeles));
  return 0;
}
