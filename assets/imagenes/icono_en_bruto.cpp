// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program icon's pixels as C++ arrays (ARGB32, one uint32 a pixel), so
// that the program sets its window icon at start without decoding a PNG file:
//   icono_en_bruto SALIDA.cpp icono-16.png icono-32.png ...
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: %s SALIDA.cpp ICONO.png...\n", argv[0]);
    return 2;
  }
  QString texto;
  QTextStream s(&texto);
  s << "// Made at build time by icono_en_bruto from the icon's PNG files.\n"
       "#include \"platform/IconoEnBruto.h\"\n\nnamespace {\n";
  QStringList lados;
  for (int i = 2; i < argc; ++i) {
    const QString ruta = QString::fromLocal8Bit(argv[i]);
    const QImage im = QImage(ruta).convertToFormat(QImage::Format_ARGB32);
    if (im.isNull() || im.width() != im.height()) {
      std::fprintf(stderr, "%s: no es un icono cuadrado\n", argv[i]);
      return 1;
    }
    const int lado = im.width();
    s << "const uint32_t p" << lado << "[] = {";
    for (int y = 0; y < lado; ++y) {
      const auto* fila = reinterpret_cast<const uint32_t*>(im.constScanLine(y));
      s << "\n";
      for (int x = 0; x < lado; ++x) s << "0x" << QString::number(fila[x], 16) << ",";
    }
    s << "};\n";
    lados << QStringLiteral("{%1, p%1}").arg(lado);
  }
  s << "}  // namespace\n\nconst IconoEnBruto kIconosEnBruto[] = {" << lados.join(QStringLiteral(", "))
    << "};\nconst int kNumIconosEnBruto = " << lados.size() << ";\n";
  s.flush();
  QFile f(QString::fromLocal8Bit(argv[1]));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0 || !f.flush()) {
    std::fprintf(stderr, "%s: no se puede escribir\n", argv[1]);
    return 1;
  }
  return 0;
}
