// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting a 600-character field into printed lines.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>
#include <vector>

#include "print/Impresion.h"
#include "formato/RegPregunta.h"

namespace {
const QChar CR(13);

std::vector<int> Largos(const QStringList& trozos) {
  std::vector<int> v;
  for (const QString& t : trozos) v.push_back(static_cast<int>(t.size()));
  return v;
}

QString Repetir(const char* patron, int n) {
  QString s;
  while (s.size() < n) s += QLatin1String(patron);
  return s.left(n);
}

struct Caso {
  const char* nombre;
  QString campo;
  std::vector<int> largos;  // of the pieces between carriage returns
};

// A field of blanks with letters at the given ranges of positions (from 1, both included).
QString ConLetras(std::initializer_list<std::pair<int, int>> tramos) {
  QString s(LongCampo, QLatin1Char(' '));
  for (const auto& [desde, hasta] : tramos)
    for (int p = desde; p <= hasta; ++p) s[p - 1] = QChar(u'a' + p % 26);
  return s;
}
}  // namespace

TEST(PonerSalLinRetCar, PiezasSegunElTexto) {
  const std::vector<Caso> casos = {
      // A short text: no extension, nine more pieces, the last of 16 blanks.
      {"corto", RegPregunta::Ajustar(QStringLiteral("¿Qué es?")), {64, 65, 65, 65, 65, 65, 65, 65, 65, 16}},
      // 597 without blanks: 64+11, six of 65+11, 65+2 ending in the first trailing blank, two blanks.
      {"597 sin blancos", RegPregunta::Ajustar(Repetir("x", 597)), {75, 76, 76, 76, 76, 76, 76, 67, 2}},
      // 600 without blanks: the last extension runs off the end, leaving an empty last piece.
      {"600 sin blancos", Repetir("y", 600), {75, 76, 76, 76, 76, 76, 76, 69, 0}},
      // A blank at 68 stops the first extension after four characters.
      {"blanco en 68", ConLetras({{1, 67}, {69, 100}}), {68, 65, 65, 65, 65, 65, 65, 65, 65, 12}},
      // The eleventh character is the last an extension takes, blank or not.
      {"blanco en 75", ConLetras({{1, 74}, {76, 100}}), {75, 65, 65, 65, 65, 65, 65, 65, 65, 5}},
      {"blanco en 76", ConLetras({{1, 75}, {77, 100}}), {75, 65, 65, 65, 65, 65, 65, 65, 65, 5}},
      // Extensions of 11 and 1: after eight passes E is 12 and the ninth still runs (585+12 = 597).
      {"E llega a 12", ConLetras({{60, 74}, {140, 140}}), {75, 66, 65, 65, 65, 65, 65, 65, 65, 4}},
      // Extensions of 11 and 2: E is 13, no ninth pass, and the text stops at 597.
      {"E llega a 13", ConLetras({{60, 74}, {140, 141}}), {75, 67, 65, 65, 65, 65, 65, 65, 65}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_EQ(c.campo.size(), LongCampo);
    const QString r = Impresion::PonerSalLinRetCar(c.campo);
    const QStringList trozos = r.split(CR);
    EXPECT_EQ(Largos(trozos), c.largos);
    // Nothing lost or repeated: the pieces put together are the field, up to where they reach.
    const QString junto = trozos.join(QString());
    EXPECT_GE(junto.size(), 597);
    EXPECT_EQ(junto, c.campo.left(junto.size()));
  }
  // A blank that stops an extension stays at the end of its line; one beyond it starts the next.
  const QStringList en75 = Impresion::PonerSalLinRetCar(casos[4].campo).split(CR);
  const QStringList en76 = Impresion::PonerSalLinRetCar(casos[5].campo).split(CR);
  EXPECT_EQ(en75[0].back(), QLatin1Char(' '));
  EXPECT_NE(en76[0].back(), QLatin1Char(' '));
  EXPECT_EQ(en76[1].front(), QLatin1Char(' '));
}

TEST(PonerSalLinRetCar, TextoCortoDaSeiscientosNueve) {
  const QString campo = RegPregunta::Ajustar(QStringLiteral("Hola"));
  const QString r = Impresion::PonerSalLinRetCar(campo);
  EXPECT_EQ(r.size(), 609);
  EXPECT_EQ(r.left(64), QStringLiteral("Hola") + QString(60, QLatin1Char(' ')));
  EXPECT_EQ(r.count(CR), 9);
  EXPECT_EQ(campo, RegPregunta::Ajustar(QStringLiteral("Hola")));  // a is left unchanged
}

TEST(PonerSalLinRetCar, CamposAlAzarCumplenLasReglas) {
  // Words of random lengths, as typed in the boxes: at most 597 characters, then blanks.
  QRandomGenerator azar(20261220);
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    QString texto;
    const int largo = static_cast<int>(azar.bounded(598));
    while (texto.size() < largo) {
      texto += QString(static_cast<int>(azar.bounded(1, 30)), QChar(u'ñ'));
      texto += QLatin1Char(' ');
    }
    const QString campo = RegPregunta::Ajustar(texto.left(largo));
    const QStringList trozos = Impresion::PonerSalLinRetCar(campo).split(CR);
    SCOPED_TRACE(campo.toStdString());
    ASSERT_TRUE(trozos.size() == 9 || trozos.size() == 10) << trozos.size();
    const QString junto = trozos.join(QString());
    ASSERT_GE(junto.size(), 597);
    ASSERT_EQ(junto, campo.left(junto.size()));
    ASSERT_GE(trozos.first().size(), 64);
    for (qsizetype k = 0; k + 1 < trozos.size(); ++k) {
      const QString& t = trozos.at(k);
      const qsizetype base = k == 0 ? 64 : 65;
      ASSERT_GE(t.size(), base);
      ASSERT_LE(t.size(), base + 11);
      // An extension stops at its first blank, or after 11 characters.
      const QString extension = t.mid(base);
      const qsizetype blanco = extension.indexOf(QLatin1Char(' '));
      if (blanco >= 0) {
        ASSERT_EQ(blanco, extension.size() - 1);
      } else if (!extension.isEmpty()) {
        ASSERT_EQ(extension.size(), 11);
      }
      // No extension only when the regular piece already ends in a blank.
      if (extension.isEmpty()) {
        ASSERT_EQ(t.back(), QLatin1Char(' '));
      }
    }
    ASSERT_LE(trozos.last().size(), 65);
  }
}
