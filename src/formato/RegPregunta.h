// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

inline constexpr int LongCampo = 600;
inline constexpr int LongRegistro = 2400;
inline constexpr int MaxPreg = 10;
// What the program's boxes accept, so that a stored field ends in at least three blanks.
inline constexpr int LongMaxTexto = LongCampo - 3;

// Where field c (0 to 3) of record k (0 onwards) starts, counted from the file's first byte.
inline constexpr qint64 InicioCampo(qint64 k, int c) { return k * LongRegistro + c * LongCampo; }

// One question: four fixed-length fields of 600 characters.
struct RegPregunta {
  QString Enunciado = QString(LongCampo, QLatin1Char(' '));
  QString Correcta = QString(LongCampo, QLatin1Char(' '));
  QString Falsa1 = QString(LongCampo, QLatin1Char(' '));
  QString Falsa2 = QString(LongCampo, QLatin1Char(' '));

  // Fixed-length assignment: cut to 600 characters or filled with blanks.
  static QString Ajustar(const QString& texto);

  QByteArray ABytes() const;                           // 2400 bytes, Windows-1252
  static RegPregunta DesdeBytes(const QByteArray& b);  // b holds 2400 bytes
};

// Line breaks: CR LF on disk, "\n" in the text boxes and messages (a CR alone is one too).
QString TextoCajaACampo(const QString& caja);
QString CampoATextoCaja(const QString& campo);
