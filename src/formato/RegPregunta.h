#pragma once
#include <QByteArray>
#include <QString>

inline constexpr int LongCampo = 600;
inline constexpr int LongRegistro = 2400;
inline constexpr int MaxPreg = 10;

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

// Line breaks: CR LF on disk, "\n" in the text boxes.
QString TextoCajaACampo(const QString& caja);
QString CampoATextoCaja(const QString& campo);
