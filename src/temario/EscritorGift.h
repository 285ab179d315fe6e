#pragma once
// GIFT written: each record of a syllabus as a multiple-choice question Moodle reads back
// to the same texts.
#include <QByteArray>
#include <QString>

namespace Gift {

// A text as GIFT writes it: each reserved character after a backslash, a line break as "\n".
QString Escapar(const QString& texto);
// One record as a GIFT question, named by its number, added to destino (UTF-8).
void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero);

}  // namespace Gift
