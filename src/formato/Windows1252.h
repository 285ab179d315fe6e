// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

// Syllabus files are Windows-1252, one byte per character.
namespace Windows1252 {
QString Decodificar(const QByteArray& bytes);
// The same text as UTF-8, added to destino.
void AnadirUtf8(QByteArrayView bytes, QByteArray& destino);
// A character that Windows-1252 cannot hold is stored as '?'.
QByteArray Codificar(const QString& texto);
char CodificarCaracter(QChar c);
// One of the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool Indefinido(unsigned char b);
}  // namespace Windows1252
