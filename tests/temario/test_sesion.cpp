// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSet>

#include "Orden.h"
#include "study/BancoEstudio.h"

namespace {

// Adds nothing to BancoEstudio; the separate type gives these tests a suite name of their own.
// Each test imports a sheet with the command-line tool, then opens the resulting .pre in the form
// and answers it to the end.
class TemarioDeCalc : public BancoEstudio {};

// A sheet saved by LibreOffice Calc, imported by the tool, is asked by the program as typed.
TEST_F(TemarioDeCalc, LoPreguntaUnaSesionReal) {
  const Salida s = ZorvalTemario(
      {QStringLiteral("importar"), Fixtura(QStringLiteral("calc/hoja.csv")), Ruta(QStringLiteral("De Calc.pre"))});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();

  // The correct answer goes first in each list, since the loop takes respuestas.first() as the
  // right one.
  const std::vector<std::pair<QString, QStringList>> esperadas = {
      {"¿Cuál es la capital de España?", {"Madrid", "Sevilla, en Andalucía", "Barcelona; en Cataluña"}},
      {"Complete el refrán:\n«A quien madruga…»", {"…Dios le ayuda.", "…le sobra el día.", "Nadie \"madruga\""}},
      {"¿Qué letra sólo tiene el español?", {"La ñ", "La ü", "El €uro ¡no es letra!"}},
  };
  Empezar(QStringLiteral("De Calc.pre"));
  for (const auto& [pregunta, respuestas] : esperadas) {
    // Stops the test if the session ended early, before the controls are read for a question that
    // isn't there.
    ASSERT_EQ(frm->ModoActual(), Modo::Preguntas);
    EXPECT_EQ(SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->toPlainText()), pregunta);
    // Compared as a set, so the order in which the answers are shown doesn't matter; a repeated
    // answer would still leave the set one short.
    QSet<QString> mostradas;
    for (CajaTexto* c : TxbRe(*frm)) mostradas << SinBlancos(c->toPlainText());
    EXPECT_EQ(mostradas, QSet<QString>(respuestas.begin(), respuestas.end()));
    // PosCorrecta counts from 1 and TxbRe from 0: position 3 is box 2.
    EXPECT_EQ(SinBlancos(TxbRe(*frm)[PreguntaActual().PosCorrecta - 1]->toPlainText()), respuestas.first());
    LeerVeredicto();
    Responder(true);
  }
  // One verdict per question, so the 3 must follow the size of esperadas.
  EXPECT_EQ(veredictos, std::vector<QString>(3, QStringLiteral("Enhorabuena, respuesta correcta")));
  EXPECT_EQ(RegistroSesion().NumFallos, 0);
  EsperarReposo();
}

// Calc's default CSV of 25 rows: three syllabi that the chooser lists in order, asked as typed.
TEST_F(TemarioDeCalc, UnaHojaLargaSeDivideEnTemariosQueSeListanEnOrden) {
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--dividir"),
                                  Fixtura(QStringLiteral("calc/biologia.csv")), Ruta(QStringLiteral("Biologia.pre"))});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  QStringList lista;
  // Set up before the menu is fired, because lista has to be filled while the chooser is open.
  Listar(*dialogos, lista);
  Disparar("MenSes");  // the chooser closes with nothing chosen
  EXPECT_EQ(lista, (QStringList{"Biologia A.pre", "Biologia B.pre", "Biologia C.pre"}));

  // With ten questions to a syllabus, 25 rows give 10, 10 and 5, so C holds rows 21 to 25.
  const QStringList preguntas = {"¿Cuántos pares de cromosomas tiene el ser humano?", "¿Qué órgano produce la bilis?",
                                 "Complete: «El corazón late…»", "¿Qué ser vivo hace la fermentación del pan?",
                                 "¿Qué nombre recibe la cría de la rana?"};
  Empezar(QStringLiteral("Biologia C.pre"));
  for (const QString& pregunta : preguntas) {
    ASSERT_EQ(frm->ModoActual(), Modo::Preguntas);
    EXPECT_EQ(SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->toPlainText()), pregunta);
    LeerVeredicto();
    Responder(true);
  }
  EXPECT_EQ(veredictos, std::vector<QString>(5, QStringLiteral("Enhorabuena, respuesta correcta")));
  EsperarReposo();
}

}  // namespace
