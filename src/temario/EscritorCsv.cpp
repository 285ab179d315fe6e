// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/EscritorCsv.h"

#include <array>

#include "formato/Windows1252.h"

namespace Temario {

char* RegistroACsv(char* o, const char* registro, char separador, Campo campos[4]) {
  // Straight from the code page's bytes to UTF-8, every field quoted and each quote inside
  // doubled, a line break as LF, the row ending in CR LF: the cells a spreadsheet reads, without
  // a text in between, so that an export runs at the speed of reading.
  static const TablaBytes kTabla = [] {
    TablaBytes t{};
    // The upper half decoded at once: a call for each byte would cost the start of every run.
    QByteArray alto(128, '\0');
    for (int b = 0; b < 128; ++b) alto[b] = static_cast<char>(0x80 + b);
    const QString codigo = Windows1252::Decodificar(alto);
    for (int b = 0; b < 256; ++b) {
      QByteArray u(1, static_cast<char>(b));
      if (b >= 0x80) u = QStringView(codigo).sliced(b - 0x80, 1).toUtf8();
      else if (b == '"') u = "\"\"";
      t[b][0] = static_cast<char>(u.size());
      for (qsizetype k = 0; k < u.size(); ++k) t[b][k + 1] = u[k];
    }
    return t;
  }();
  // Each field quoted, the separator between them: for each separator, worked out once.
  static const Marco kAbrir(QByteArrayView("\"")), kFin(QByteArrayView("\"\r\n"));
  static const auto kEntre = [] {
    std::array<Marco, 256> t;
    for (int c = 0; c < 256; ++c) {
      const char entre[] = {'"', static_cast<char>(c), '"'};
      t[c] = Marco(QByteArrayView(entre, 3));
    }
    return t;
  }();
  const Marco* const entre = &kEntre[static_cast<unsigned char>(separador)];
  const Marco* const antes[4] = {&kAbrir, entre, entre, entre};
  return EscribirCampos(registro, 0, campos, Forma::Csv, kTabla, antes, kFin, o);
}

}  // namespace Temario
