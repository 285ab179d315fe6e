// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The program icon in each size, decoded at build time (made by assets/imagenes/icono_en_bruto):
// lado × lado pixels, ARGB32 (not premultiplied, as the window system takes it), row after row.
struct IconoEnBruto {
  int lado;
  const uint32_t* pixeles;
};
extern const IconoEnBruto kIconosEnBruto[];
extern const int kNumIconosEnBruto;
