// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/RegPregunta.h"

#include "formato/Windows1252.h"

QString RegPregunta::Ajustar(const QString& texto) {
  if (texto.size() >= LongCampo) return texto.left(LongCampo);
  return texto + QString(LongCampo - texto.size(), QLatin1Char(' '));
}

QByteArray RegPregunta::ABytes() const {
  QByteArray b;
  b.reserve(LongRegistro);
  for (const QString* c : {&Enunciado, &Correcta, &Falsa1, &Falsa2}) b += Windows1252::Codificar(Ajustar(*c));
  return b;
}

RegPregunta RegPregunta::DesdeBytes(const QByteArray& b) {
  RegPregunta r;
  const QByteArray completo =
      b.size() >= LongRegistro ? b.left(LongRegistro) : b + QByteArray(LongRegistro - b.size(), ' ');
  r.Enunciado = Windows1252::Decodificar(completo.mid(InicioCampo(0, 0), LongCampo));
  r.Correcta = Windows1252::Decodificar(completo.mid(InicioCampo(0, 1), LongCampo));
  r.Falsa1 = Windows1252::Decodificar(completo.mid(InicioCampo(0, 2), LongCampo));
  r.Falsa2 = Windows1252::Decodificar(completo.mid(InicioCampo(0, 3), LongCampo));
  return r;
}

QString TextoCajaACampo(const QString& caja) {
  QString s = caja;
  // Each break becomes a bare LF first; otherwise a CR LF already there would end up doubled.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s;
}

QString CampoATextoCaja(const QString& campo) {
  QString s = campo;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}
