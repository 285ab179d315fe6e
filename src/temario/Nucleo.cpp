// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Nucleo.h"

#include <cstdlib>
#include <cstring>
// The variants this compiler can build: SSE2 on every x86-64 processor, AVX2 beside it, used
// only where the processor has it.
#ifdef __SSE2__
#include <emmintrin.h>
#define ZORVAL_SSE2 1
#endif
#if defined(ZORVAL_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORVAL_AVX2 1
#endif

#include "temario/Recorrido.h"

using Recorrido::Modo;
using Recorrido::Pieza;
using Recorrido::PorBytes;

namespace {

// Climbs from the byte walk to the widest variant compiled in; AVX2 also needs the processor's
// word, asked at run time, since the program may have been built on another machine. The
// comparison w < v below relies on the enumerators standing from narrowest to widest.
Nucleo::Variante Elegir() {
  using Nucleo::Variante;
  Variante v = Variante::Bytes;
#ifdef ZORVAL_SSE2
  v = Variante::Sse2;
#endif
#ifdef ZORVAL_AVX2
  if (__builtin_cpu_supports("avx2")) v = Variante::Avx2;
#endif
  // Asked for a narrower one, it is taken; one the processor lacks, never.
  if (const char* pedida = std::getenv("ZORVAL_TEMARIO_VARIANTE")) {
    // "avx2" is not in the list: it could only name the variant already chosen or one that cannot
    // be had. That name, like an unknown one, leaves v as it is. With "bytes" on an AVX2 machine,
    // Bytes < Avx2 holds and v goes down to Bytes.
    for (Variante w : {Variante::Bytes, Variante::Sse2})
      if (std::strcmp(pedida, Nucleo::Nombre(w)) == 0 && w < v) v = w;
  }
  return v;
}

// Set once while the program's statics are initialised and constant from then on, so all steps of
// a run agree on the variant. Before that it is zero, which is Bytes, a walk that needs nothing of
// the processor.
const Nucleo::Variante kVariante = Elegir();

}  // namespace

#ifdef ZORVAL_SSE2
namespace {
struct Sse2 {
  // Joins two masks of sixteen bits into one of 32: a gives bits 0 to 15, b bits 16 to 31. The
  // casts come before the shift so that bit 31 is not shifted into the sign of an int.
  static std::uint32_t Bits(__m128i a, __m128i b) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a)) | static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16;
  }
  // MirarByte sixteen bytes at once. Compared as signed, the bytes from 0x80 are below 0x20.
  template <Modo M>
  static __m128i Mirar16(__m128i v) {
    const auto igual = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // Revisar lets the bytes from 0xA0 pass, so it needs two ranges. Flipping the top bit takes
    // 0x00-0x1F to 0x80-0x9F, the lowest signed values: 0x1F becomes 0x9F (-97), below 0xA0 (-96),
    // while 0x20 becomes 0xA0 and is not. The second compare catches 0x80-0x9F as they are. The
    // other two modes mark all bytes from 0x80 with their single test against 0x20; Gift's test
    // above 0x7A takes in the braces, the bar, the tilde and 0x7F.
    if constexpr (M == Modo::Revisar)
      return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                                      _mm_set1_epi8(static_cast<char>(0xA0))),
                                       _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)))),
                          igual(0x7F));
    else if constexpr (M == Modo::Csv)
      return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), igual(0x7F)), igual('"'));
    else
      return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(v, _mm_set1_epi8(0x7A))),
                          _mm_or_si128(_mm_or_si128(igual('#'), igual(':')), _mm_or_si128(igual('='), igual('\\'))));
  }
  // Reads 32 bytes from p, which need not be aligned but must all be readable, and hands a walk
  // two masks of them, so that it can decide by bits instead of byte by byte.
  template <Modo M>
  static Pieza Mirar(const char* p) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i blanco = _mm_set1_epi8(' ');
    // Bit k stands for byte k in both masks. The first is inverted, so a set bit is a byte that is
    // not a blank: "ab" and thirty blanks give 3. The second marks the bytes the mode M cannot
    // take as they are.
    return {~Bits(_mm_cmpeq_epi8(a, blanco), _mm_cmpeq_epi8(b, blanco)), Bits(Mirar16<M>(a), Mirar16<M>(b))};
  }
  static bool Blancos32(const char* p) {
    const __m128i blanco = _mm_set1_epi8(' ');
    // The two halves are joined with "and" before the mask is taken, so a bit survives only if
    // both bytes at that place are blanks, and one comparison with sixteen set bits answers for
    // all 32.
    return _mm_movemask_epi8(_mm_and_si128(
               _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), blanco),
               _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), blanco))) == 0xFFFF;
  }
  // Writes all 32 bytes whatever they hold, so o needs room for them even when fewer are to be
  // kept.
  static void Copiar32(char* o, const char* p) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
  }
};

}  // namespace

// The blanks 64 bytes at a time, seen in one mask.
template <>
qsizetype Recorrido::TrasBlancos<Sse2>(const char* p, qsizetype i) {
  const __m128i blanco = _mm_set1_epi8(' ');
  const auto igual = [p, blanco](qsizetype k) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), blanco);
  };
  // When a block fails, i comes back as the start of that block, not as the place of the byte that
  // is not a blank: the answer only promises blanks from the first i up to it.
  for (; i <= LongCampo - 64; i += 64)
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(igual(i), igual(i + 16)),
                                        _mm_and_si128(igual(i + 32), igual(i + 48)))) != 0xFFFF)
      return i;
  // The last load is pulled back to end exactly at LongCampo, so nothing past the field is read.
  // With 10 bytes left it starts 22 bytes before i and looks at those again; a byte among them
  // that is not a blank also gives i.
  for (; i < LongCampo; i += 32)
    if (!Sse2::Blancos32(p + std::min<qsizetype>(i, LongCampo - 32))) return i;
  return LongCampo;
}
#endif

#ifdef ZORVAL_AVX2
namespace {
// Its functions are only called from a walk compiled for AVX2 (RecorrerAvx2), which takes
// them all in.
struct Avx2 {
  template <Modo M>
  __attribute__((target("avx2"))) static Pieza Mirar(const char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i m;
    // AVX2 has no signed "less than" for bytes, so the tests of Sse2::Mirar16 are turned round:
    // 0x20 > v for v < 0x20. Both must mark the same bytes, or the variants would give different
    // results.
    if constexpr (M == Modo::Revisar)
      m = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xA0)),
                                            _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xA0)), v)),
          _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7F)));
    else if constexpr (M == Modo::Csv)
      m = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7F))),
          _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')));
    else
      m = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v), _mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x7A))),
          _mm256_or_si256(
              _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('#')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(':'))),
              _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('=')),
                              _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\')))));
    // One load gives the 32 bits that Sse2::Mirar puts together from two, in the same order. The
    // cast comes before the inversion, so the mask is handled as unsigned throughout.
    return {~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(m))};
  }
  __attribute__((target("avx2"))) static bool Blancos32(const char* p) {
    // The mask fills the whole int here, so all blanks is -1, where the sixteen-bit mask of SSE2
    // gives 0xFFFF.
    return _mm256_movemask_epi8(
               _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(' '))) == -1;
  }
  __attribute__((target("avx2"))) static void Copiar32(char* o, const char* p) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
};

}  // namespace

// The blanks four loads at a time, then as any walk does.
template <>
__attribute__((target("avx2"))) qsizetype Recorrido::TrasBlancos<Avx2>(const char* p, qsizetype i) {
  const __m256i blancos = _mm256_set1_epi8(' ');
  // A block of 128 that fails only ends this loop. The next one looks at it again in halves of 64,
  // so the i returned is the one the SSE2 walk gives: with a letter at i + 70, the first half
  // passes and i + 64 comes back.
  for (; i <= LongCampo - 128; i += 128) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96));
    const __m256i todos =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, blancos), _mm256_cmpeq_epi8(b, blancos)),
                         _mm256_and_si256(_mm256_cmpeq_epi8(c, blancos), _mm256_cmpeq_epi8(d, blancos)));
    if (_mm256_movemask_epi8(todos) != -1) break;
  }
  for (; i <= LongCampo - 64; i += 64)
    if (!Avx2::Blancos32(p + i) || !Avx2::Blancos32(p + i + 32)) return i;
  // As in the SSE2 walk, the last load is moved back to stay inside the field, which must
  // therefore have at least 32 bytes.
  for (; i < LongCampo; i += 32)
    if (!Avx2::Blancos32(p + std::min<qsizetype>(i, LongCampo - 32))) return i;
  return LongCampo;
}
#endif

namespace {

using Recorrido::Campos;
using Recorrido::LargoDeTramo;
using Recorrido::Recorrer;
using Recorrido::RevisarRegistro;
using Recorrido::Tramo;

#ifdef ZORVAL_AVX2
// The walks compiled for AVX2, which take all of Avx2's steps in.
template <Modo M>
__attribute__((target("avx2"), flatten)) char* RecorrerAvx2(const char* p, Temario::Campo& c,
                                                            const Temario::TablaBytes* tabla, char* o) {
  // This and the three wrappers after it may only be reached when kVariante is Avx2: their whole
  // bodies are compiled to AVX2 instructions, which another processor cannot run. The callers
  // below test that first.
  return Recorrer<Avx2, M>(p, c, tabla, o);
}
template <Modo M>
__attribute__((target("avx2"), flatten)) qsizetype LargoDeTramoAvx2(const char* p, qsizetype n,
                                                                    const Temario::TablaBytes& tabla) {
  return LargoDeTramo<Avx2, M>(p, n, tabla);
}
__attribute__((target("avx2"), flatten)) void RevisarRegistroAvx2(const char* r, Temario::Campo campos[4]) {
  RevisarRegistro<Avx2>(r, campos);
}
template <Modo M>
__attribute__((target("avx2"), flatten)) char* CamposAvx2(const char* r, int desde, Temario::Campo campos[4],
                                                          const Temario::TablaBytes& tabla,
                                                          const Temario::Marco* const antes[4],
                                                          const Temario::Marco& despues, char* o) {
  return Campos<Avx2, M>(r, desde, campos, tabla, antes, despues, o);
}
#endif

// The one place the variant is picked: f called with the walk of the variant in use.
// Sixteen bytes at a time stands in for 32 where a step has no AVX2 form of its own.
template <class F>
decltype(auto) ConVariante(F&& f) {
#ifdef ZORVAL_SSE2
  // The object handed over is empty; only its type matters, which the lambda's V picks up. Both
  // returns may be compiled into one function, so f has to give the same type for either walk.
  if (kVariante != Nucleo::Variante::Bytes) return f(Sse2{});
#endif
  return f(PorBytes{});
}

template <Modo M>
char* CamposAqui(const char* r, int desde, Temario::Campo campos[4], const Temario::TablaBytes& tabla,
                 const Temario::Marco* const antes[4], const Temario::Marco& despues, char* o) {
#ifdef ZORVAL_AVX2
  // Tested before ConVariante, which knows no Avx2 case and would walk sixteen bytes at a time
  // instead. RecorrerAqui, LargoAqui and RevisarRegistro keep the same order.
  if (kVariante == Nucleo::Variante::Avx2) return CamposAvx2<M>(r, desde, campos, tabla, antes, despues, o);
#endif
  return ConVariante([&]<class V>(V) { return Campos<V, M>(r, desde, campos, tabla, antes, despues, o); });
}

// tabla is a pointer here, unlike in CamposAqui, because a check writes nothing: RevisarCampo
// passes null for both tabla and o, while EscribirCampo passes both.
template <Modo M>
char* RecorrerAqui(const char* p, Temario::Campo& c, const Temario::TablaBytes* tabla, char* o) {
#ifdef ZORVAL_AVX2
  if (kVariante == Nucleo::Variante::Avx2) return RecorrerAvx2<M>(p, c, tabla, o);
#endif
  return ConVariante([&]<class V>(V) { return Recorrer<V, M>(p, c, tabla, o); });
}

template <Modo M>
qsizetype LargoAqui(const char* p, qsizetype n, const Temario::TablaBytes& tabla) {
#ifdef ZORVAL_AVX2
  if (kVariante == Nucleo::Variante::Avx2) return LargoDeTramoAvx2<M>(p, n, tabla);
#endif
  return ConVariante([&]<class V>(V) { return LargoDeTramo<V, M>(p, n, tabla); });
}

}  // namespace

namespace Nucleo {

Variante Elegida() { return kVariante; }

// Elegir compares the environment variable with these same words, so changing one changes what the
// variable accepts.
const char* Nombre(Variante v) {
  switch (v) {
    case Variante::Bytes: return "bytes";
    case Variante::Sse2: return "sse2";
    case Variante::Avx2: return "avx2";
  }
  return "";
}

// To look for fewer than four bytes, one can be given twice. When i is already n or more, neither
// loop runs and n comes back.
qsizetype Proximo(const char* p, qsizetype i, qsizetype n, char a, char b, char c, char d) {
#ifdef ZORVAL_SSE2
  if (kVariante != Variante::Bytes) {
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
    // A load is made only with sixteen bytes left, so nothing at or past n is read. With n = 20
    // and i = 0, one load sees bytes 0 to 15 and the byte loop the other four.
    for (; n - i >= 16; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, vc), _mm_cmpeq_epi8(v, vd)));
      // The lowest set bit is the earliest match: a mask of 0x24 gives i + 2. The test for zero
      // has to come first, as the count of trailing zeros is undefined for it.
      if (const int k = _mm_movemask_epi8(m)) return i + __builtin_ctz(static_cast<unsigned>(k));
    }
  }
#endif
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b || p[i] == c || p[i] == d) return i;
  return n;
}

qsizetype PrimerAlto(const char* p, qsizetype i, qsizetype n) {
#ifdef ZORVAL_SSE2
  if (kVariante != Variante::Bytes) {
    // The mask is made of the top bit of each byte, which is set exactly from 0x80 on, so no
    // comparison is needed.
    for (; n - i >= 16; i += 16)
      if (const int alto = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))))
        return i + __builtin_ctz(static_cast<unsigned>(alto));
  }
#endif
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
  return n;
}

qsizetype CopiarAscii(const char* p, qsizetype i, qsizetype n, char* o) {
#ifdef ZORVAL_SSE2
  if (kVariante != Variante::Bytes) {
    for (; n - i >= 16; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);  // within the n bytes
      // All sixteen bytes are in o by now, the high one and those behind it too. Only what lies
      // before the returned place counts; the caller must write over the rest or leave it out.
      if (const int alto = _mm_movemask_epi8(v)) return i + __builtin_ctz(static_cast<unsigned>(alto));
    }
  }
#endif
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
    o[i] = p[i];
  }
  return n;
}

void TramoAscii(const char*& s, const char* fin, char* o, qsizetype& n, qsizetype limite, bool& vacio, char parada) {
#ifdef ZORVAL_SSE2
  if (kVariante == Variante::Bytes) return;
  // The two limits guard different things: the first keeps the load within the input, the second
  // keeps the store within the field, since sixteen bytes are written even if fewer count.
  while (fin - s >= 16 && n + 16 <= limite) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    // Compared as signed, the bytes from 0x80 are below 0x20.
    const __m128i raro =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(parada)));
    const int r = _mm_movemask_epi8(raro);
    // k is how many bytes come before the first one to stop at, or 16 if there is none.
    const int k = r ? __builtin_ctz(static_cast<unsigned>(r)) : 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + n), v);
    if (vacio && k > 0) {
      const int blancos = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
      // Only the k bytes that count are looked at. With k = 3 the mask is 7; "  a" has blanks in
      // bits 0 and 1, which is 3, so vacio turns false. It is never set back to true, since the
      // block is entered only while it still holds.
      vacio = (blancos & ((1 << k) - 1)) == (1 << k) - 1;
    }
    n += k;
    s += k;
    // s now stands on the byte that stopped the run, which is left for the caller to judge.
    if (k < 16) break;
  }
#else
  (void)s, (void)fin, (void)o, (void)n, (void)limite, (void)vacio, (void)parada;
#endif
}

Blancos64 BlancosDe64(const char* p) {
  Blancos64 r;
#ifdef ZORVAL_SSE2
  if (kVariante != Variante::Bytes) {
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      // Signed comparison leaves out the high bytes, which are negative and so not above 0x08;
      // 0xA0 has to be tested by itself.
      const __m128i otro =
          _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x08)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x0E))),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))));
      // Widened to 64 bits before the shift, which reaches 48 for the last load: an int could not
      // hold the result.
      r.blancos |=
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))))
          << (16 * k);
      r.otros |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(otro))) << (16 * k);
    }
    return r;
  }
#endif
  for (int k = 0; k < 64; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    // Gives the same bit order as the loads above, bit k for byte k, so callers need not know
    // which branch ran.
    r.blancos |= static_cast<std::uint64_t>(b == ' ') << k;
    r.otros |= static_cast<std::uint64_t>((b >= 0x09 && b <= 0x0D) || b == 0xA0) << k;
  }
  return r;
}

}  // namespace Nucleo

namespace Temario {

void RevisarCampo(const char* p, Campo& c) { RecorrerAqui<Modo::Revisar>(p, c, nullptr, nullptr); }

void RevisarRegistro(const char* registro, Campo campos[4]) {
#ifdef ZORVAL_AVX2
  if (kVariante == Nucleo::Variante::Avx2) return RevisarRegistroAvx2(registro, campos);
#endif
  // The name is qualified because, inside Temario, a plain RevisarRegistro would find this very
  // function and not the template.
  ConVariante([&]<class V>(V) { Recorrido::RevisarRegistro<V>(registro, campos); });
}

// Keeps its own copy of the text, so the viewed bytes may go afterwards. Whatever exceeds the
// array is cut off, and largo is the length really kept.
Marco::Marco(QByteArrayView t) : largo(std::min<qsizetype>(t.size(), sizeof texto)) {
  std::memcpy(texto, t.data(), static_cast<size_t>(largo));
}

char* EscribirCampos(const char* registro, int desde, Campo campos[4], Forma forma, const TablaBytes& tabla,
                     const Marco* const antes[4], const Marco& despues, char* o) {
  // The run-time Forma becomes a compile-time Modo here, so the walks need no test of the format
  // for each byte. Whatever is not Csv is written as Gift.
  return forma == Forma::Csv ? CamposAqui<Modo::Csv>(registro, desde, campos, tabla, antes, despues, o)
                             : CamposAqui<Modo::Gift>(registro, desde, campos, tabla, antes, despues, o);
}

char* EscribirCampo(const char* p, Campo& c, Forma forma, const TablaBytes& tabla, char* o) {
  return forma == Forma::Csv ? RecorrerAqui<Modo::Csv>(p, c, &tabla, o) : RecorrerAqui<Modo::Gift>(p, c, &tabla, o);
}

qsizetype LargoEscrito(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla) {
  return forma == Forma::Csv ? LargoAqui<Modo::Csv>(p, n, tabla) : LargoAqui<Modo::Gift>(p, n, tabla);
}

// Sixteen bytes at a time at most, as it has always been: what is not a field is short.
char* EscribirTexto(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla, char* o) {
  // Goes straight to ConVariante, so Avx2 uses the Sse2 steps here.
  return ConVariante([&]<class V>(V) {
    return forma == Forma::Csv ? Tramo<V, Modo::Csv>(p, n, tabla, o) : Tramo<V, Modo::Gift>(p, n, tabla, o);
  });
}

}  // namespace Temario
