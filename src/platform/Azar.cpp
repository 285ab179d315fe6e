// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Azar.h"

#include <chrono>

void AzarReloj::Reiniciar() {
  // Nanoseconds plus a running count: reseeds within one clock tick still differ.
  const auto ns = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  ++vueltas_;
  std::seed_seq semilla{static_cast<std::uint32_t>(ns), static_cast<std::uint32_t>(ns >> 32),
                        static_cast<std::uint32_t>(vueltas_), static_cast<std::uint32_t>(vueltas_ >> 32)};
  generador_.seed(semilla);
}

float AzarReloj::Rnd() {
  // 24 random bits: exactly representable, never 1.0.
  return static_cast<float>(generador_() >> 8) * (1.0f / 16777216.0f);
}

int AzarReloj::Posicion() {
  const int p = static_cast<int>(3.0f * Rnd() + 1.0f);
  return p > 3 ? 3 : p;
}
