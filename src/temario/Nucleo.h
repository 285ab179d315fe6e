// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte kernel: the scanning steps every reader and writer of the tool shares, the only
// code with processor intrinsics. One variant is picked when the tool starts: the widest the
// processor has (AVX2, SSE2, a byte at a time), or the one ZORVAL_TEMARIO_VARIANTE names
// ("avx2", "sse2", "bytes"), so that each can be tried on any machine. Every variant gives the
// same result; only the speed differs.
#include <QtGlobal>
#include <cstdint>

namespace Nucleo {

enum class Variante { Bytes, Sse2, Avx2 };
Variante Elegida();
const char* Nombre(Variante v);

// The first byte at or after i, before n, that is a, b, c or d; n if none.
qsizetype Proximo(const char* p, qsizetype i, qsizetype n, char a, char b, char c, char d);
// The first byte at or after i, before n, from 0x80; n if none.
qsizetype PrimerAlto(const char* p, qsizetype i, qsizetype n);
// The same, the bytes passed over copied from p to o (from o + i) on the way.
qsizetype CopiarAscii(const char* p, qsizetype i, qsizetype n, char* o);

// A reader's run of printable ASCII, stopping also at parada: copied from s to o + n sixteen
// bytes at a time while the field has room for them (n + 16 <= limite), s and n moved past
// it. Up to sixteen bytes past the run may be written, within the field. vacio stays true
// while all copied is blanks. It may copy nothing: the caller's byte loop does the rest.
void TramoAscii(const char*& s, const char* fin, char* o, qsizetype& n, qsizetype limite, bool& vacio, char parada);
template <class Byte>
void TramoAscii(const Byte*& s, const Byte* fin, char* o, qsizetype& n, qsizetype limite, bool& vacio, char parada) {
  static_assert(sizeof(Byte) == 1);
  const char* c = reinterpret_cast<const char*>(s);
  TramoAscii(c, reinterpret_cast<const char*>(fin), o, n, limite, vacio, parada);
  s = reinterpret_cast<const Byte*>(c);
}

// Of the 64 bytes at p, as bits (bit k for byte k): the blanks (" ") and the other bytes that
// may be white space in the code page ("\t" to "\r", 0xA0).
struct Blancos64 {
  std::uint64_t blancos = 0, otros = 0;
};
Blancos64 BlancosDe64(const char* p);

}  // namespace Nucleo
