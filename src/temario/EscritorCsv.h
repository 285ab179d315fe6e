// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a syllabus file as CSV rows, as a spreadsheet reads them.
#include <QByteArray>

#include "temario/Temario.h"

namespace Temario {

// Each field's length without its padding blanks, worked out once for the check and the row.
void LargosDeCampos(QByteArrayView registro, qsizetype largos[4]);
// One record of a syllabus file as a CSV row, added to destino.
void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador, const qsizetype* largos = nullptr);
// The whole records of a syllabus file as CSV; a stray tail is left out.
QByteArray ACsv(QByteArrayView temario, char separador = ',');

}  // namespace Temario
