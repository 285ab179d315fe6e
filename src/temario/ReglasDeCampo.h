// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a field read from a file to import may hold, one rule a row. Both faces come from these
// rows: the check on the text of characters (ComprobarCampos, Comprobaciones.cpp) and the
// tables the field writer (EscritorCampo.h) reads to write a field straight from its bytes.
// A new rule is one row here: every reader obeys it by both roads.
#include "formato/RegPregunta.h"

namespace Temario {

// What a rule looks at in a field, as the text a syllabus would hold (composed forms, line
// breaks as CR LF).
enum class Mira {
  Controles,        // a control character (U+0000 to U+001F, U+007F to U+009F), CR LF aside
  FueraDeLaPagina,  // a character Windows-1252 cannot hold
  Largo,            // more than valor characters
  Vacio,            // nothing but blanks and line breaks
  Empieza,          // the first character is valor
};

struct Regla {
  Mira mira;
  unsigned columnas;  // bit k: column k + 1
  char32_t valor;     // for Largo and Empieza
  const char* texto;  // what is told, UTF-8; of characters named, "%1" is the list
};

inline constexpr unsigned kTodas = 0xF;

inline constexpr Regla kReglas[] = {
    {Mira::Controles, kTodas, 0, "tiene %1, que ZORVAL no guarda"},
    {Mira::FueraDeLaPagina, kTodas, 0, "tiene %1, que un temario no puede guardar (Windows-1252)"},
    {Mira::Largo, kTodas, LongMaxTexto, "tiene %1 caracteres (cada salto de línea cuenta dos); caben %2"},
    {Mira::Vacio, 0x1, 0, "la pregunta está vacía"},
    {Mira::Vacio, 0x2, 0, "la respuesta correcta está vacía"},
};

// Whether a rule that looks at one character at a time refuses c.
bool Refusa(const Regla& r, char32_t c);

// The rows turned to bytes once, for the field writer: what the check would say of each byte
// it may write.
struct ReglasEnBytes {
  char byte[0x10000];      // each character of the first plane as written; 0: refused, or no byte of the code page
  char w1252[256];         // each Windows-1252 byte read as its character, the same way
  bool noEmpieza[4][256];  // of each column, the bytes it may not start with
  bool tramo;              // no rule refuses a byte from 0x20 to 0x7E: runs of them are copied unlooked
  qsizetype largo[4];      // the most bytes of each column
  bool puedeVacio[4];
};
const ReglasEnBytes& LasReglasEnBytes();

}  // namespace Temario
