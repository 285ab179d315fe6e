// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <random>

// The random draw of the question on screen: the place of the right answer.
class Azar {
 public:
  virtual ~Azar() = default;
  // Afresh before every question.
  virtual void Reiniciar() = 0;
  // 1, 2 or 3.
  virtual int Posicion() = 0;
};

// Uniform random numbers, reseeded from a high-resolution clock before every draw.
class AzarReloj : public Azar {
 public:
  void Reiniciar() override;
  // r uniform in [0, 1), single precision.
  float Rnd();
  // Int(3 × r + 1).
  int Posicion() override;

 private:
  std::mt19937 generador_;
  std::uint64_t vueltas_ = 0;
};
