// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/ReglasDeCampo.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <memory>

#include "formato/Windows1252.h"

namespace Temario {

bool Refusa(const Regla& r, char32_t c) {
  switch (r.mira) {
    case Mira::Controles: return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    case Mira::FueraDeLaPagina:
      return c > 0xFFFF || (c != u'?' && Windows1252::CodificarCaracter(QChar(static_cast<char16_t>(c))) == '?');
    case Mira::Largo:
    case Mira::Vacio:
    case Mira::Empieza: break;
  }
  return false;
}

namespace {

std::unique_ptr<ReglasEnBytes> Derivar() {
  auto r = std::make_unique<ReglasEnBytes>();
  // Only the code page's 256 characters have a byte to be written as: the rest stay 0, left to
  // the check whatever it says of them.
  std::fill(std::begin(r->byte), std::end(r->byte), '\0');
  for (int c = 0; c < 256; ++c) {
    const char32_t u = Windows1252::Decodificar(QByteArray(1, static_cast<char>(c)))[0].unicode();
    const bool refusado =
        std::any_of(std::begin(kReglas), std::end(kReglas), [u](const Regla& x) { return Refusa(x, u); });
    if (!refusado) r->byte[u] = static_cast<char>(c);
  }
  for (int c = 0; c < 256; ++c)
    r->w1252[c] = r->byte[Windows1252::Decodificar(QByteArray(1, static_cast<char>(c)))[0].unicode()];
  r->tramo = true;
  for (char32_t u = 0x20; u < 0x7F; ++u) r->tramo = r->tramo && r->byte[u] != 0;
  std::fill(&r->noEmpieza[0][0], &r->noEmpieza[0][0] + sizeof r->noEmpieza, false);
  for (int k = 0; k < 4; ++k) {
    r->largo[k] = LongCampo;
    r->puedeVacio[k] = true;
  }
  for (const Regla& x : kReglas) {
    for (int k = 0; k < 4; ++k) {
      if (!(x.columnas & (1u << k))) continue;
      if (x.mira == Mira::Largo) r->largo[k] = std::min<qsizetype>(r->largo[k], x.valor);
      if (x.mira == Mira::Vacio) r->puedeVacio[k] = false;
      // A line break is written as CR LF, whichever of the two the rule names.
      if (x.mira == Mira::Empieza) {
        if (x.valor == u'\r' || x.valor == u'\n') r->noEmpieza[k]['\r'] = true;
        else if (x.valor <= 0xFFFF && r->byte[x.valor] != 0)
          r->noEmpieza[k][static_cast<unsigned char>(r->byte[x.valor])] = true;
      }
    }
  }
  return r;
}

}  // namespace

const ReglasEnBytes& LasReglasEnBytes() {
  static const std::unique_ptr<ReglasEnBytes> r = Derivar();
  return *r;
}

}  // namespace Temario
