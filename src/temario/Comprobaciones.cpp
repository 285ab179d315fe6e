// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Comprobaciones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
// The widest walk the processor may take. Built with ZORVAL_SIN_AVX2 or ZORVAL_POR_BYTES,
// the narrower ones are tried on any machine.
#if defined(__SSE2__) && !defined(ZORVAL_POR_BYTES)
#include <emmintrin.h>
#define ZORVAL_SSE2 1
#endif
#if defined(ZORVAL_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(ZORVAL_SIN_AVX2)
#include <immintrin.h>
#define ZORVAL_AVX2 1
#endif

#include "formato/Windows1252.h"

namespace {

bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

QString Unicode(char32_t c) {
  return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString NombreControl(char32_t c) {
  switch (c) {
    case 0: return QStringLiteral("NUL");
    case 9: return QStringLiteral("tabulador");
    case 10: return QStringLiteral("salto de línea suelto");
    case 13: return QStringLiteral("retorno de carro suelto");
    default: return QStringLiteral("carácter de control");
  }
}

// Nothing but blanks and line breaks.
bool Vacio(const QString& t) {
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

// Bytes a syllabus written by the program does not hold: controls other than CR LF, and the
// five that Windows-1252 leaves undefined.
bool ByteDeControl(unsigned char b) { return b < 0x20 || b == 0x7F || Windows1252::Indefinido(b); }

QString NombreByte(unsigned char b) { return NombreControl(b >= 0x80 ? 0x80 : b); }

// The faults of one field of a syllabus file, as the walk over it found them.
template <typename F>
void Problemas(const Temario::Campo& c, qsizetype pregunta, int columna, F&& anadir) {
  if (c.controles > 0) {
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(c.controles)
            .arg(c.controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(c.byte, 2, 16, QLatin1Char('0'))
            .arg(NombreByte(c.byte))
            .arg(c.primero + 1)});
  }
  if (c.largo > LongMaxTexto)
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(c.largo).arg(LongMaxTexto)});
  if (columna <= 2 && c.vacio)
    anadir(Temario::Problema{
        pregunta, columna,
        columna == 1 ? QStringLiteral("la pregunta está vacía") : QStringLiteral("la respuesta correcta está vacía")});
}

constexpr int kMaxNombrados = 30;  // characters named in one line; beyond, only counted

#ifdef ZORVAL_AVX2
// Whether the walk may take 32 bytes at once, asked of the processor once.
const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

// The walk over a field, forwards, a piece of 32 bytes at a time: each piece seen as two sets
// of bits, one a byte, the bytes that are not blanks and those to look at one by one (for the
// check, a control or a byte of 0x7F-0x9F; for a writer, those and what it changes). The rest
// is copied as it is, and a run of blanks is only written once something follows it.
enum class Modo { Revisar, Csv, Gift };

struct Pieza {
  std::uint32_t llenos, mirar;
};

[[maybe_unused]] bool MirarByte(Modo m, unsigned char b) {
  const bool control = b < 0x20 || (b >= 0x7F && b <= 0x9F);
  switch (m) {
    case Modo::Revisar: return control;
    case Modo::Csv: return control || b >= 0x80 || b == '"';
    case Modo::Gift: return control || b >= 0x7B || b == '#' || b == ':' || b == '=' || b == '\\';
  }
  return true;
}

// How the walk sees a piece: a byte at a time where there is nothing better, sixteen bytes
// at a time with SSE2 (every x86-64 processor), 32 with AVX2 where the processor has it. Each
// gives the piece's bits, copies a piece as it is, and skips the blanks from a piece on.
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

#ifdef ZORVAL_SSE2
struct Sse2 {
  static std::uint32_t Bits(__m128i a, __m128i b) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a)) | static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16;
  }
  // MirarByte sixteen bytes at once. Compared as signed, the bytes from 0x80 are below 0x20.
  template <Modo M>
  static __m128i Mirar16(__m128i v) {
    const auto igual = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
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
  template <Modo M>
  static Pieza Mirar(const char* p) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i blanco = _mm_set1_epi8(' ');
    return {~Bits(_mm_cmpeq_epi8(a, blanco), _mm_cmpeq_epi8(b, blanco)), Bits(Mirar16<M>(a), Mirar16<M>(b))};
  }
  static bool Blancos32(const char* p) {
    const __m128i blanco = _mm_set1_epi8(' ');
    return _mm_movemask_epi8(_mm_and_si128(
               _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), blanco),
               _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), blanco))) == 0xFFFF;
  }
  static void Copiar32(char* o, const char* p) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
  }
};

// The blanks 64 bytes at a time, seen in one mask.
template <>
qsizetype TrasBlancos<Sse2>(const char* p, qsizetype i) {
  const __m128i blanco = _mm_set1_epi8(' ');
  const auto igual = [p, blanco](qsizetype k) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), blanco);
  };
  for (; i <= LongCampo - 64; i += 64)
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(igual(i), igual(i + 16)),
                                        _mm_and_si128(igual(i + 32), igual(i + 48)))) != 0xFFFF)
      return i;
  for (; i < LongCampo; i += 32)
    if (!Sse2::Blancos32(p + std::min<qsizetype>(i, LongCampo - 32))) return i;
  return LongCampo;
}
#endif

#ifdef ZORVAL_AVX2
// Its functions are only called from a walk compiled for AVX2 (RecorrerAvx2), which takes
// them all in.
struct Avx2 {
  template <Modo M>
  __attribute__((target("avx2"))) static Pieza Mirar(const char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i m;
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
    return {~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(m))};
  }
  __attribute__((target("avx2"))) static bool Blancos32(const char* p) {
    return _mm256_movemask_epi8(
               _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(' '))) == -1;
  }
  __attribute__((target("avx2"))) static void Copiar32(char* o, const char* p) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
};

// The blanks four loads at a time, then as any walk does.
template <>
__attribute__((target("avx2"))) qsizetype TrasBlancos<Avx2>(const char* p, qsizetype i) {
  const __m256i blancos = _mm256_set1_epi8(' ');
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
  for (; i < LongCampo; i += 32)
    if (!Avx2::Blancos32(p + std::min<qsizetype>(i, LongCampo - 32))) return i;
  return LongCampo;
}
#endif

// The bytes of ByteDeControl, looked up.
const auto kControl = [] {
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

// The walk for this processor.
#ifdef ZORVAL_SSE2
using Aqui = Sse2;
#else
using Aqui = PorBytes;
#endif
#ifdef ZORVAL_AVX2
template <Modo M>
__attribute__((target("avx2"), flatten)) char* RecorrerAvx2(const char* p, Temario::Campo& c,
                                                            const Temario::TablaBytes* tabla, char* o) {
  return Recorrer<Avx2, M>(p, c, tabla, o);
}
#endif
#ifdef ZORVAL_AVX2
template <Modo M>
__attribute__((target("avx2"), flatten)) qsizetype LargoDeTramoAvx2(const char* p, qsizetype n,
                                                                    const Temario::TablaBytes& tabla) {
  return LargoDeTramo<Avx2, M>(p, n, tabla);
}
#endif
// The four fields of a record, checked.
template <class V>
void RevisarRegistro(const char* r, Temario::Campo campos[4]) {
  for (int c = 0; c < 4; ++c) Recorrer<V, Modo::Revisar>(r + InicioCampo(0, c), campos[c], nullptr, nullptr);
}
#ifdef ZORVAL_AVX2
__attribute__((target("avx2"), flatten)) void RevisarRegistroAvx2(const char* r, Temario::Campo campos[4]) {
  RevisarRegistro<Avx2>(r, campos);
}
#endif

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
#ifdef ZORVAL_AVX2
template <Modo M>
__attribute__((target("avx2"), flatten)) char* CamposAvx2(const char* r, int desde, Temario::Campo campos[4],
                                                          const Temario::TablaBytes& tabla,
                                                          const Temario::Marco* const antes[4],
                                                          const Temario::Marco& despues, char* o) {
  return Campos<Avx2, M>(r, desde, campos, tabla, antes, despues, o);
}
#endif
template <Modo M>
char* CamposAqui(const char* r, int desde, Temario::Campo campos[4], const Temario::TablaBytes& tabla,
                 const Temario::Marco* const antes[4], const Temario::Marco& despues, char* o) {
#ifdef ZORVAL_AVX2
  if (kAvx2) return CamposAvx2<M>(r, desde, campos, tabla, antes, despues, o);
#endif
  return Campos<Aqui, M>(r, desde, campos, tabla, antes, despues, o);
}

template <Modo M>
char* RecorrerAqui(const char* p, Temario::Campo& c, const Temario::TablaBytes* tabla, char* o) {
#ifdef ZORVAL_AVX2
  if (kAvx2) return RecorrerAvx2<M>(p, c, tabla, o);
#endif
  return Recorrer<Aqui, M>(p, c, tabla, o);
}

}  // namespace

namespace Temario {

void RevisarCampo(const char* p, Campo& c) { RecorrerAqui<Modo::Revisar>(p, c, nullptr, nullptr); }

Marco::Marco(QByteArrayView t) : largo(std::min<qsizetype>(t.size(), sizeof texto)) {
  std::memcpy(texto, t.data(), static_cast<size_t>(largo));
}

char* EscribirCampos(const char* registro, int desde, Campo campos[4], Forma forma, const TablaBytes& tabla,
                     const Marco* const antes[4], const Marco& despues, char* o) {
  return forma == Forma::Csv ? CamposAqui<Modo::Csv>(registro, desde, campos, tabla, antes, despues, o)
                             : CamposAqui<Modo::Gift>(registro, desde, campos, tabla, antes, despues, o);
}

char* EscribirCampo(const char* p, Campo& c, Forma forma, const TablaBytes& tabla, char* o) {
  return forma == Forma::Csv ? RecorrerAqui<Modo::Csv>(p, c, &tabla, o) : RecorrerAqui<Modo::Gift>(p, c, &tabla, o);
}

qsizetype LargoEscrito(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla) {
#ifdef ZORVAL_AVX2
  if (kAvx2)
    return forma == Forma::Csv ? LargoDeTramoAvx2<Modo::Csv>(p, n, tabla) : LargoDeTramoAvx2<Modo::Gift>(p, n, tabla);
#endif
  return forma == Forma::Csv ? LargoDeTramo<Aqui, Modo::Csv>(p, n, tabla) : LargoDeTramo<Aqui, Modo::Gift>(p, n, tabla);
}

char* EscribirTexto(const char* p, qsizetype n, Forma forma, const TablaBytes& tabla, char* o) {
  return forma == Forma::Csv ? Tramo<Aqui, Modo::Csv>(p, n, tabla, o) : Tramo<Aqui, Modo::Gift>(p, n, tabla, o);
}

void ComprobarCampos(Pregunta& p, QList<QPair<int, QString>>& fallos, int n) {
  for (int k = 0; k < n; ++k) {
    QString& texto = p.campos[k];
    // Composed forms, so that an "e" followed by a combining accent is the "é" a syllabus holds.
    // Below U+0300 nothing composes, so most text needs no pass.
    if (std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() >= 0x300; }))
      texto = texto.normalized(QString::NormalizationForm_C);
    if (texto.contains(u'\r')) texto = TextoCajaACampo(texto);
    else if (texto.contains(u'\n')) texto.replace(u'\n', QStringLiteral("\r\n"));  // the same, in one pass
    QList<char32_t> controles, fuera;
    qsizetype masControles = 0, masFuera = 0;
    const QChar* d = texto.constData();
    for (qsizetype i = 0; i < texto.size(); ++i) {
      char32_t c = d[i].unicode();
      if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) continue;  // most text: kept as it is
      if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && d[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(d[i].unicode(), d[i + 1].unicode());
        ++i;
      }
      if (c == u'\r' && i + 1 < texto.size() && d[i + 1] == u'\n') {
        ++i;
        continue;
      }
      QList<char32_t>* lista = nullptr;
      qsizetype* mas = nullptr;
      if (Control(c)) {
        lista = &controles, mas = &masControles;
      } else if (c != u'?' && (c > 0xFFFF || Windows1252::CodificarCaracter(QChar(static_cast<char16_t>(c))) == '?')) {
        lista = &fuera, mas = &masFuera;
      }
      if (lista == nullptr || lista->contains(c)) continue;
      if (lista->size() < kMaxNombrados) *lista << c;
      else ++*mas;
    }
    auto mas = [](qsizetype n) { return n ? QStringLiteral(" y %1 más").arg(n) : QString(); };
    if (!controles.isEmpty()) {
      QStringList nombres;
      for (char32_t c : controles) nombres << QStringLiteral("un %1 (%2)").arg(NombreControl(c), Unicode(c));
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1%2, que ZORVAL no guarda")
                                     .arg(nombres.join(QStringLiteral(", ")), mas(masControles)));
    }
    if (!fuera.isEmpty()) {
      QStringList nombres;
      for (char32_t c : fuera) nombres << QStringLiteral("«%1» (%2)").arg(QString::fromUcs4(&c, 1), Unicode(c));
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1%2, que un temario no puede guardar (Windows-1252)")
                                     .arg(nombres.join(QStringLiteral(", ")), mas(masFuera)));
    }
    if (texto.size() > LongMaxTexto)
      fallos << qMakePair(k + 1, QStringLiteral("tiene %1 caracteres (cada salto de línea cuenta dos); caben %2")
                                     .arg(texto.size())
                                     .arg(LongMaxTexto));
    if (k <= 1 && Vacio(texto))
      fallos << qMakePair(k + 1, k == 0 ? QStringLiteral("la pregunta está vacía")
                                        : QStringLiteral("la respuesta correcta está vacía"));
  }
}

void Revisor::Anadir(const Problema& p) {
  if (rev_.numProblemas++ < kMaxGuardados) rev_.problemas << p;
}

void Revisor::Registro(QByteArrayView r) {
  Campo campos[4];
#ifdef ZORVAL_AVX2
  if (kAvx2) RevisarRegistroAvx2(r.data(), campos);
  else
#endif
    RevisarRegistro<Aqui>(r.data(), campos);
  Registro(campos);
}

void Revisor::ConProblemas(const Campo campos[4]) {
  for (int c = 0; c < 4; ++c)
    if (campos[c].ConProblemas(c + 1))
      Problemas(campos[c], rev_.preguntas, c + 1, [this](const Problema& p) { Anadir(p); });
}

void Revisor::RegistrosCero(qsizetype n) {
  if (!ceroHecho_) {
    const QByteArray cero(LongCampo, '\0');
    for (int c = 0; c < 4; ++c) {
      Campo campo;
      RevisarCampo(cero.constData(), campo);
      Problemas(campo, 0, c + 1, [this](const Problema& p) { cero_ << p; });
    }
    ceroHecho_ = true;
  }
  // Told one by one while they are kept, then only counted.
  while (n > 0 && rev_.problemas.size() < kMaxGuardados) {
    ++rev_.preguntas;
    for (Problema p : cero_) {
      p.pregunta = rev_.preguntas;
      Anadir(p);
    }
    --n;
  }
  rev_.preguntas += n;
  rev_.numProblemas += n * cero_.size();
}

Revision Revisor::Terminar(qsizetype cola) {
  Revision rev = rev_;
  rev.cola = cola;
  if (cola > 0) {
    const Problema p{0, 0,
                     QStringLiteral("tras la última pregunta completa quedan %1 bytes sueltos; ZORVAL no "
                                    "los lee y escribe encima la próxima pregunta que se añada")
                         .arg(cola)};
    if (rev.numProblemas++ < kMaxGuardados) rev.problemas << p;
    else rev.problemas.back() = p;  // the tail is always told
  }
  if (rev.preguntas == 0 && cola == 0) rev.avisos << QStringLiteral("no tiene ninguna pregunta");
  if (rev.preguntas > MaxPreg)
    rev.avisos
        << QStringLiteral("tiene %1 preguntas: ZORVAL las pregunta todas, pero no deja añadir más").arg(rev.preguntas);
  return rev;
}

Revision Comprobar(QByteArrayView temario) {
  Revisor r;
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) r.Registro(temario.sliced(InicioCampo(k, 0), LongRegistro));
  return r.Terminar(temario.size() % LongRegistro);
}

}  // namespace Temario
