// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Comprobaciones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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

// A field's length without the blanks that pad it, eight bytes at a time: most of a field is

// The faults of one field of a syllabus file, read from its bytes.
template <typename F>
void ComprobarCampo(QByteArrayView campo, qsizetype pregunta, int columna, F&& anadir, qsizetype largo = -1) {
  if (largo < 0) largo = Temario::LargoSinBlancos(campo.data(), campo.size());
  int controles = 0;
  qsizetype primero = -1;
  bool vacio = true;
  // Most bytes are plain text: one look in a table each.
  static const auto kAtender = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = ByteDeControl(static_cast<unsigned char>(b)) || b == ' ';
    return t;
  }();
#ifdef __SSE2__
  // Sixteen bytes at a time while none is below 0x20, 0x7F or in 0x80-0x9F: then none is a
  // control, and only whether all are blanks is left to see.
  const __m128i signo = _mm_set1_epi8(static_cast<char>(0x80)), a0 = _mm_set1_epi8(static_cast<char>(0xA0)),
                del = _mm_set1_epi8(0x7F), blanco = _mm_set1_epi8(' ');
#endif
  for (qsizetype i = 0; i < largo; ++i) {
#ifdef __SSE2__
    // The field's last bytes too, in a load that reaches into its padding: those are left out.
    while (i < largo && campo.size() - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(campo.data() + i));
      const __m128i raro = _mm_or_si128(
          _mm_or_si128(_mm_cmplt_epi8(_mm_xor_si128(v, signo), a0), _mm_cmplt_epi8(v, a0)), _mm_cmpeq_epi8(v, del));
      const int mascara = largo - i >= 16 ? 0xFFFF : (1 << (largo - i)) - 1;
      if ((_mm_movemask_epi8(raro) & mascara) != 0) break;
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, blanco)) & mascara) != mascara) vacio = false;
      i += 16;
    }
    if (i >= largo) break;
#endif
    const auto b = static_cast<unsigned char>(campo[i]);
    if (!kAtender[b]) {
      vacio = false;
      continue;
    }
    if (b == '\r' && i + 1 < largo && campo[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (b != ' ') vacio = false;
    if (ByteDeControl(b) && controles++ == 0) primero = i;
  }
  if (controles > 0) {
    const auto b = static_cast<unsigned char>(campo[primero]);
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(controles)
            .arg(controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(b, 2, 16, QLatin1Char('0'))
            .arg(NombreByte(b))
            .arg(primero + 1)});
  }
  if (largo > LongMaxTexto)
    anadir(Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(largo).arg(LongMaxTexto)});
  if (columna <= 2 && vacio)
    anadir(Temario::Problema{
        pregunta, columna,
        columna == 1 ? QStringLiteral("la pregunta está vacía") : QStringLiteral("la respuesta correcta está vacía")});
}

constexpr int kMaxNombrados = 30;  // characters named in one line; beyond, only counted

#ifdef ZORVAL_AVX2
// The blanks at a field's end sixty-four bytes at a time, where the processor can: most of a
// syllabus file is padding, and this is most of what comprobar and exportar do.
__attribute__((target("avx2"))) qsizetype SinBlancosAvx2(const char* p, qsizetype n) {
  const __m256i blancos = _mm256_set1_epi8(' ');
  while (n >= 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 64));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32));
    if (_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, blancos), _mm256_cmpeq_epi8(b, blancos))) != -1)
      break;
    n -= 64;
  }
  return n;
}
const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

namespace Temario {

qsizetype LargoSinBlancos(const char* p, qsizetype n) {
#ifdef ZORVAL_AVX2
  if (kAvx2) n = SinBlancosAvx2(p, n);
#endif
#ifdef __SSE2__
  const __m128i blancos = _mm_set1_epi8(' ');
  while (n >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 32));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, blancos), _mm_cmpeq_epi8(b, blancos))) != 0xFFFF) break;
    n -= 32;
  }
#endif
  constexpr std::uint64_t kBlancos = 0x2020202020202020ull;
  while (n >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + n - 32, 32);
    if (((w[0] ^ kBlancos) | (w[1] ^ kBlancos) | (w[2] ^ kBlancos) | (w[3] ^ kBlancos)) != 0) break;
    n -= 32;
  }
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    if (w != kBlancos) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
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

void Revisor::Registro(QByteArrayView r, const qsizetype* largos) {
  const qsizetype k = ++rev_.preguntas;
  for (int c = 0; c < 4; ++c)
    ComprobarCampo(
        r.sliced(InicioCampo(0, c), LongCampo), k, c + 1, [this](const Problema& p) { Anadir(p); },
        largos ? largos[c] : -1);
}

void Revisor::RegistrosCero(qsizetype n) {
  if (!ceroHecho_) {
    const QByteArray cero(LongRegistro, '\0');
    for (int c = 0; c < 4; ++c)
      ComprobarCampo(QByteArrayView(cero).sliced(InicioCampo(0, c), LongCampo), 0, c + 1,
                     [this](const Problema& p) { cero_ << p; });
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
