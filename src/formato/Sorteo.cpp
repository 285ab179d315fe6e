// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/Sorteo.h"

#include <QRandomGenerator>

qint16 SorteoSembrado::Posicion() {
  // 24 random bits: r exactly representable in single precision, never 1.0.
  const float r = static_cast<float>(generador_() >> 40) * (1.0f / 16777216.0f);
  const int p = static_cast<int>(3.0f * r + 1.0f);
  return static_cast<qint16>(p > 3 ? 3 : p);
}

int SorteoSembrado::Entero(int limite) {
  return static_cast<int>(((generador_() >> 32) * static_cast<quint64>(limite)) >> 32);
}

quint64 SorteoSembrado::SemillaNueva() { return QRandomGenerator::system()->generate64(); }
