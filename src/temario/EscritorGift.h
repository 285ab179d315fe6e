// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT written: each record of a syllabus as a multiple-choice question Moodle reads back
// to the same texts, in a category of the syllabus's name.
#include <QByteArray>
#include <QString>

namespace Gift {

// A text as GIFT writes it: each reserved character after a backslash, a line break as "\n".
QString Escapar(const QString& texto);
// The line that puts what follows in a category of the course's bank named nombre.
QByteArray Categoria(const QString& nombre);
// One record as a GIFT question, added to destino (UTF-8), titled so that a teacher finds it
// in the bank: "nombre numero: the start of the question", the number with cifras digits.
// largos: each field's length without its padding, when known.
void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero, const QString& nombre = {},
                   int cifras = 1, const qsizetype* largos = nullptr);

}  // namespace Gift
