#pragma once
#include <cstdint>
#include <random>

// Uniform random numbers, reseeded from a high-resolution clock before every draw.
class Azar {
 public:
  void Reiniciar();
  // r uniform in [0, 1), single precision.
  float Rnd();
  // Int(3 × r + 1): 1, 2 or 3.
  int Posicion();

 private:
  std::mt19937 generador_;
  std::uint64_t vueltas_ = 0;
};
