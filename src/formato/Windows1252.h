#pragma once
#include <QByteArray>
#include <QString>

// Syllabus files are Windows-1252, one byte per character.
namespace Windows1252 {
QString Decodificar(const QByteArray& bytes);
// A character that Windows-1252 cannot hold is stored as '?'.
QByteArray Codificar(const QString& texto);
char CodificarCaracter(QChar c);
}  // namespace Windows1252
