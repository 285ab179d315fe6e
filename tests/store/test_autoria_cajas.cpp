// SPDX-License-Identifier: GPL-3.0-or-later
// The question and answer boxes as the user fills them: the 597 limit, line breaks as two.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"

namespace {
// These tests drive a real, active CajaTexto limited to 597 and compare its text after typing,
// pasting and undoing. A test first fills the box through FijarTexto, which the limit does not
// stop, then acts as the user by key events or through Pegar, which overwrites the application's
// clipboard. Toplain text holds a line break as one character, while Longitud and Texto count it
// as two, so both views are checked.
class CajasAutoria : public ::testing::Test {
 protected:
  CajasAutoria() {
    caja.FijarLongitudMaxima(597);
    caja.show();
    caja.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&caja));
  }
  // Puts the cursor at posicion and pastes texto from the clipboard.
  void Pegar(const QString& texto, int posicion) {
    QApplication::clipboard()->setText(texto);
    QTextCursor c = caja.textCursor();
    c.setPosition(posicion);
    caja.setTextCursor(c);
    caja.paste();
  }
  CajaTexto caja;
};

TEST_F(CajasAutoria, LaEscrituraSeDetieneEn597) {
  caja.FijarTexto(QString(595, QLatin1Char('x')));
  caja.moveCursor(QTextCursor::End);
  QTest::keyClicks(&caja, QStringLiteral("abcd"));
  EXPECT_EQ(caja.toPlainText(), QString(595, QLatin1Char('x')) + QStringLiteral("ab"));
  EXPECT_EQ(caja.Longitud(), 597);
}

// With 596 characters a break would make 598, so Return does nothing. With 595 it makes exactly
// 597, and the A typed next is refused although toPlainText holds only 596 characters.
TEST_F(CajasAutoria, UnSaltoDeLineaCuentaDos) {
  caja.FijarTexto(QString(596, QLatin1Char('x')));
  caja.moveCursor(QTextCursor::End);
  QTest::keyClick(&caja, Qt::Key_Return);
  EXPECT_EQ(caja.toPlainText(), QString(596, QLatin1Char('x'))) << "598 bytes refused";
  caja.FijarTexto(QString(595, QLatin1Char('x')));
  caja.moveCursor(QTextCursor::End);
  QTest::keyClick(&caja, Qt::Key_Return);
  QTest::keyClick(&caja, Qt::Key_A);
  EXPECT_EQ(caja.toPlainText(), QString(595, QLatin1Char('x')) + QLatin1Char('\n'));
  EXPECT_EQ(caja.Texto().size(), 597);
}

// A paste keeps the longest beginning that fits and leaves the text after the cursor alone. With
// 590 present, 7 places remain: "12" takes 2, the break 2 and "345" 3. With 595 present, "a"
// leaves one place, too few for a break, and "b" is not taken in its stead.
TEST_F(CajasAutoria, PegarConservaLoQueCabe) {
  struct Caso {
    const char* nombre;
    int antes;  // characters already in the box
    int posicion;
    QString pegado;
    QString esperado;
  } casos[] = {
      {"into an empty box", 0, 0, QString(700, QLatin1Char('p')), QString(597, QLatin1Char('p'))},
      {"in the middle, breaks counted as two", 590, 10, QStringLiteral("12\n345678"),
       QString(10, QLatin1Char('x')) + QStringLiteral("12\n345") + QString(580, QLatin1Char('x'))},
      {"a break that does not fit whole", 595, 595, QStringLiteral("a\nb"),
       QString(595, QLatin1Char('x')) + QStringLiteral("a")},
      {"into a full box", 597, 0, QStringLiteral("zz"), QString(597, QLatin1Char('x'))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    caja.FijarTexto(QString(c.antes, QLatin1Char('x')));
    Pegar(c.pegado, c.posicion);
    EXPECT_EQ(caja.toPlainText(), c.esperado);
    EXPECT_LE(caja.Longitud(), 597);
  }
}

// What a syllabus file cannot hold is shown as "?" at once, so the user sees what is stored.
TEST_F(CajasAutoria, LosCaracteresQueElArchivoNoGuardaSeVenComoInterrogaciones) {
  // The emoji is two UTF-16 units but gives a single "?", and the e with a combining accent is
  // joined into one "é" instead of losing its accent.
  Pegar(QStringLiteral("€ ok ☃ 😀 e\u0301 ¿?"), 0);
  EXPECT_EQ(caja.toPlainText(), QStringLiteral("€ ok ? ? é ¿?"));
  QTest::sendKeyEvent(QTest::Click, &caja, Qt::Key_unknown, QStringLiteral("Ω"), Qt::NoModifier);
  EXPECT_EQ(caja.toPlainText(), QStringLiteral("€ ok ? ? é ¿??"));
  // A pair that becomes one "?" frees a place under the limit.
  caja.FijarTexto(QString(596, QLatin1Char('x')));
  // Counted as pasted, the pair would make 598 and be refused; counted as "?", it makes 597.
  Pegar(QStringLiteral("😀"), 0);
  EXPECT_EQ(caja.toPlainText(), QStringLiteral("?") + QString(596, QLatin1Char('x')));
}

// Of the 700 characters 594 fit behind "abc". One Ctrl+Z must bring back "abc", so cutting and
// replacing may not add undo steps of their own.
TEST_F(CajasAutoria, DeshacerRetiraEnteroUnPegadoRecortado) {
  caja.FijarTexto(QStringLiteral("abc"));
  Pegar(QString(700, QLatin1Char('p')) + QStringLiteral("☃"), 3);
  ASSERT_EQ(caja.Longitud(), 597);
  QTest::keyClick(&caja, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(caja.toPlainText(), QStringLiteral("abc"));
}

TEST_F(CajasAutoria, ElProgramaPuedePonerUnTextoMasLargo) {
  caja.FijarTexto(QString(700, QLatin1Char('y')));
  EXPECT_EQ(caja.toPlainText().size(), 700);
}
}  // namespace
