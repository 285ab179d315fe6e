// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtGlobal>
#include <random>

// Places of the right answer drawn from a seed that can be told and given back: the same
// seed makes the same places, draw after draw, on any machine (the generator and the way
// a place is taken from it are fixed here, not left to the library).
class SorteoSembrado {
 public:
  explicit SorteoSembrado(quint64 semilla) : generador_(semilla) {}
  // Int(3 × r + 1) with r uniform in [0, 1): 1, 2 or 3.
  qint16 Posicion();
  // An integer uniform in [0, limite), from the next draw's high 32 bits.
  int Entero(int limite);
  // A fresh seed from the system's random source.
  static quint64 SemillaNueva();

 private:
  std::mt19937_64 generador_;
};
