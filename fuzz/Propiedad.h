// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A broken property is a crash, so libFuzzer keeps the input that shows it.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define PROPIEDAD(cond) \
  do { \
    if (!(cond)) { \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #cond); \
      std::abort(); \
    } \
  } while (0)

// Each two bytes one UTF-16 unit, so any character (lone surrogates too) can be reached.
inline QString TextoUtf16(const uint8_t* datos, size_t n) {
  QString s;
  for (size_t i = 0; i + 1 < n; i += 2) s += QChar(static_cast<char16_t>(datos[i] | (datos[i + 1] << 8)));
  return s;
}
