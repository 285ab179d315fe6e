// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a syllabus file as CSV rows, as a spreadsheet reads them.
#include <QByteArray>

#include "temario/Comprobaciones.h"
#include "temario/Temario.h"

namespace Temario {

// The most one row takes, and room for what the writer puts past its end.
inline constexpr qsizetype kMaxFilaCsv = 4 * (3 * LongCampo + 3) + 3 + 48;
// One record of a syllabus file as a CSV row, written at o (room for kMaxFilaCsv bytes), each
// field checked into campos in the same walk; gives the end of the row.
char* RegistroACsv(char* o, const char* registro, char separador, Campo campos[4]);

}  // namespace Temario
