// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/Catalogo.h"

QString Texto(int numero) {
  // A number used twice is a duplicate case: the catalogue does not compile.
  switch (numero) {
#define ZORVAL_CASO(numero, nombre, texto) \
  case numero: return QString::fromUtf8(texto);
    ZORVAL_TEXTOS(ZORVAL_CASO)
#undef ZORVAL_CASO
  }
  return {};
}

// Text 33 already ends in a full stop, so the joined message reads "en uso.,otra causa" in the
// middle and closes with "reincida.)".
QString TextoFalloGeneral() {
  return Texto(Txt::AccesoInfructuoso) + QLatin1Char(',') + Texto(Txt::OtraCausa) + QLatin1Char('(') +
         Texto(Txt::CierreProgramas) + QLatin1Char(')');
}
