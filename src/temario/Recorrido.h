// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk over a field, written once for every variant of the byte kernel (Nucleo.cpp): the
// variant V gives how a piece of 32 bytes is seen (Mirar), copied (Copiar32) and skipped while
// blank (Blancos32, TrasBlancos); the rest is here. Only Nucleo.cpp includes it (and a test).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "formato/Windows1252.h"
#include "temario/Comprobaciones.h"

namespace Recorrido {

// The walk over a field, forwards, a piece of 32 bytes at a time: each piece seen as two sets
// of bits, one a byte, the bytes that are not blanks and those to look at one by one (for the
// check, a control or a byte of 0x7F-0x9F; for a writer, those and what it changes). The rest
// is copied as it is, and a run of blanks is only written once something follows it.
enum class Modo { Revisar, Csv, Gift };

struct Pieza {
  std::uint32_t llenos, mirar;
};

inline bool MirarByte(Modo m, unsigned char b) {
  const bool control = b < 0x20 || (b >= 0x7F && b <= 0x9F);
  switch (m) {
    case Modo::Revisar: return control;
    case Modo::Csv: return control || b >= 0x80 || b == '"';
    case Modo::Gift: return control || b >= 0x7B || b == '#' || b == ':' || b == '=' || b == '\\';
  }
  return true;
}

// A byte at a time: where the processor has nothing better, and the variant that can be forced
// anywhere to try the walk in its plainest form.
struct PorBytes {
  template <Modo M>
  static Pieza Mirar(const char* p) {
    static const auto kTabla = [] {
      std::array<bool, 256> t{};
      for (int b = 0; b < 256; ++b) t[b] = MirarByte(M, static_cast<unsigned char>(b));
      return t;
    }();
    Pieza z{0, 0};
    for (int k = 0; k < 32; ++k) {
      const auto b = static_cast<unsigned char>(p[k]);
      z.llenos |= static_cast<std::uint32_t>(b != ' ') << k;
      z.mirar |= static_cast<std::uint32_t>(kTabla[b]) << k;
    }
    return z;
  }
  static bool Blancos32(const char* p) {
    constexpr std::uint64_t kBlancos = 0x2020202020202020ull;
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    return ((w[0] ^ kBlancos) | (w[1] ^ kBlancos) | (w[2] ^ kBlancos) | (w[3] ^ kBlancos)) == 0;
  }
  static void Copiar32(char* o, const char* p) { std::memcpy(o, p, 32); }
};

// From i (a multiple of 32), the first piece that may hold something but blanks; LongCampo
// when the rest of the field is blanks. Most of a field is, and this is most of the walk.
template <class V>
qsizetype TrasBlancos(const char* p, qsizetype i) {
  for (; i <= LongCampo - 64; i += 64)
    if (!V::Blancos32(p + i) || !V::Blancos32(p + i + 32)) return i;
  for (; i < LongCampo; i += 32)
    if (!V::Blancos32(p + std::min<qsizetype>(i, LongCampo - 32))) return i;
  return LongCampo;
}

// Bytes a syllabus written by the program does not hold: controls other than CR LF, and the
// five that Windows-1252 leaves undefined.
inline bool ByteDeControl(unsigned char b) { return b < 0x20 || b == 0x7F || Windows1252::Indefinido(b); }

// The bytes of ByteDeControl, looked up.
inline const auto kControl = [] {
  std::array<bool, 256> t{};
  for (int k = 0; k < 256; ++k) t[k] = ByteDeControl(static_cast<unsigned char>(k));
  return t;
}();

// A byte the walk looks at, for the check: a control (CR LF is a line break, not a fault) or
// what is text but not blank. True for the CR of a CR LF, which the writers leave out.
[[gnu::always_inline]] inline bool Mirado(const char* p, qsizetype j, unsigned char b, Temario::Campo& c) {
  if (kControl[b]) {
    if (b == '\r' && j + 1 < LongCampo && p[j + 1] == '\n') return true;
    if (b == '\n' && j > 0 && p[j - 1] == '\r') return false;
    if (c.controles++ == 0) c.primero = j, c.byte = b;
  }
  c.vacio = false;
  return false;
}

// Bytes from..to of the field, written as they are.
template <class V>
void Copiar(char*& o, const char* p, qsizetype desde, qsizetype hasta) {
  const qsizetype n = hasta - desde;
  if (n <= 32 && desde <= LongCampo - 32) V::Copiar32(o, p + desde);  // one piece's worth: o has the room
  else std::memcpy(o, p + desde, static_cast<size_t>(n));
  o += n;
}

template <class V, Modo M>
char* Recorrer(const char* p, Temario::Campo& c, const Temario::TablaBytes* tabla, char* o) {
  c = Temario::Campo{};
  qsizetype hecho = 0;  // the field is written up to here
  for (qsizetype i = 0; i < LongCampo;) {
    // The last piece overlaps the one before, so that no load leaves the field: the bytes
    // seen already are left out of its bits.
    const qsizetype base = std::min<qsizetype>(i, LongCampo - 32);
    const std::uint32_t nuevos = ~std::uint32_t{0} << (i - base);
    const Pieza z = V::template Mirar<M>(p + base);
    const std::uint32_t llenos = z.llenos & nuevos;
    if (llenos == 0) {
      i = TrasBlancos<V>(p, i + 32);
      continue;
    }
    const qsizetype fin = base + 32 - std::countl_zero(llenos);
    c.largo = fin;
    std::uint32_t mirar = z.mirar & nuevos;
    if ((llenos & ~mirar) != 0) c.vacio = false;
    [[maybe_unused]] qsizetype desde = hecho;
    while (mirar != 0) {
      const qsizetype j = base + std::countr_zero(mirar);
      mirar &= mirar - 1;
      const auto b = static_cast<unsigned char>(p[j]);
      const bool omitido = Mirado(p, j, b, c);
      if constexpr (M != Modo::Revisar) {
        Copiar<V>(o, p, desde, j);
        if (!omitido) {
          const auto& t = (*tabla)[b];
          std::memcpy(o, t.data() + 1, 3);
          o += t[0];
        }
        desde = j + 1;
      }
    }
    if constexpr (M != Modo::Revisar) {
      Copiar<V>(o, p, desde, fin);
      hecho = fin;
    }
    i += 32;
  }
  return o;
}

// The first n bytes at p written as Recorrer writes them, without a check: what is not a field.
template <class V, Modo M>
char* Tramo(const char* p, qsizetype n, const Temario::TablaBytes& tabla, char* o) {
  for (qsizetype i = 0; i < n; i += 32) {
    const qsizetype fin = std::min<qsizetype>(n, i + 32);
    std::uint32_t mirar =
        V::template Mirar<M>(p + i).mirar & (fin - i == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << (fin - i)) - 1);
    qsizetype desde = i;
    while (mirar != 0) {
      const qsizetype j = i + std::countr_zero(mirar);
      mirar &= mirar - 1;
      Copiar<V>(o, p, desde, j);
      const auto b = static_cast<unsigned char>(p[j]);
      if (!(b == '\r' && j + 1 < n && p[j + 1] == '\n')) {
        const auto& t = tabla[b];
        std::memcpy(o, t.data() + 1, 3);
        o += t[0];
      }
      desde = j + 1;
    }
    Copiar<V>(o, p, desde, fin);
  }
  return o;
}

// What Tramo would write for the same bytes, when none is a CR: only how much.
template <class V, Modo M>
qsizetype LargoDeTramo(const char* p, qsizetype n, const Temario::TablaBytes& tabla) {
  qsizetype largo = n;
  for (qsizetype i = 0; i < n; i += 32) {
    const qsizetype fin = std::min<qsizetype>(n, i + 32);
    std::uint32_t mirar =
        V::template Mirar<M>(p + i).mirar & (fin - i == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << (fin - i)) - 1);
    for (; mirar != 0; mirar &= mirar - 1)
      largo += tabla[static_cast<unsigned char>(p[i + std::countr_zero(mirar)])][0] - 1;
  }
  return largo;
}

// The four fields of a record, checked.
template <class V>
void RevisarRegistro(const char* r, Temario::Campo campos[4]) {
  for (int c = 0; c < 4; ++c) Recorrer<V, Modo::Revisar>(r + InicioCampo(0, c), campos[c], nullptr, nullptr);
}

// Fields desde..3 of a record, each after its marco, the last followed by despues.
template <class V, Modo M>
char* Campos(const char* r, int desde, Temario::Campo campos[4], const Temario::TablaBytes& tabla,
             const Temario::Marco* const antes[4], const Temario::Marco& despues, char* o) {
  for (int c = desde; c < 4; ++c) {
    std::memcpy(o, antes[c]->texto, sizeof antes[c]->texto);  // at once: o has the room
    o += antes[c]->largo;
    o = Recorrer<V, M>(r + InicioCampo(0, c), campos[c], &tabla, o);
  }
  std::memcpy(o, despues.texto, sizeof despues.texto);
  return o + despues.largo;
}

}  // namespace Recorrido
