// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTest>
#include <chrono>
#include <memory>
#include <set>

#include "BancoEstudio.h"
#include "catalogue/Catalogo.h"

namespace {
const QString kBien = QStringLiteral("Enhorabuena, respuesta correcta");
QString Mal(int p) { return QStringLiteral("Lo siento. La respuesta correcta es la %1").arg(p); }

class Sesion : public BancoEstudio {};

TEST_F(Sesion, BienMalBienAnotaLaFalladaYAcabaEnReposo) {
  CrearTemario(QStringLiteral("tres.pre"), 3);
  Empezar(QStringLiteral("tres.pre"));
  EXPECT_EQ(frm->ModoActual(), Modo::Preguntas);
  EXPECT_EQ(frm->Fondo(), 16512u);
  EXPECT_FALSE(Control<QMenu>(*frm, "MenOpciones")->menuAction()->isEnabled());
  EXPECT_FALSE(Control<QLabel>(*frm, "CuaInt")->isVisibleTo(frm.get()));
  EXPECT_TRUE(TxbRe(*frm)[0]->isReadOnly());

  std::vector<QString> esperados;
  for (bool bien : {true, false, true}) {
    EXPECT_EQ(PreguntaEnPantalla(), PreguntaActual().NumPreg);
    // The expected text is built before answering, because the answer brings the next question and
    // with it another PosCorrecta.
    esperados.push_back(bien ? kBien : Mal(PreguntaActual().PosCorrecta));
    // Queues the action that reads the verdict text. It is then wrapped: the captures copy the old
    // action and the count of failures before the assignment replaces the entry, so the wrapper
    // can still call what it replaced.
    LeerVeredicto();
    // While the verdict is on screen nothing has been recorded yet.
    dialogos->acciones.back() = [this, antes = RegistroSesion().NumFallos,
                                 leer = dialogos->acciones.back()](QDialog& d) {
      EXPECT_EQ(RegistroSesion().NumFallos, antes);
      leer(d);
    };
    Responder(bien);
  }
  EXPECT_EQ(veredictos, esperados);
  EXPECT_EQ(dialogos->mostrados, (std::vector<QString>{"FrmCuadroLista", "FrmMB", "FrmMB", "FrmMB", "FrmStp"}));
  EXPECT_EQ(RegistroSesion().NumPreguntas, 4);
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  // Fallada counts from 1 and gives 0 past the last failure, so the only failure, question 2, is
  // at 1.
  EXPECT_EQ(RegistroSesion().Fallada(1), 2);
  EXPECT_EQ(RegistroSesion().Fallada(2), 0);
  EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("tres.pre"));
  EsperarReposo();
  EXPECT_FALSE(mod->Ranura.Abierta());

  const QString r = carpeta.path() + QStringLiteral("/");
  EXPECT_EQ(sonido->reproducidos, (std::vector<QString>{r + "Zorval1.wav", r + "Zorval2.wav", r + "Zorval1.wav"}));
  EXPECT_EQ(sonido->paradas, 3);         // each sound first stops the one before
  // Three questions give RP each, a reseed and then a place drawn, and the closing R is the reseed
  // made before finding that no question is left.
  EXPECT_EQ(azar->registro, "RPRPRPR");  // a fresh seed before every question and before the end
}

TEST_F(Sesion, LaLongitudCuentaSoloRegistrosEnteros) {
  struct Caso {
    int registros, bytesExtra, preguntas;
  } casos[] = {{0, 0, 0}, {3, 1000, 3}, {0, 2399, 0}, {1, 0, 1}};
  // A record takes 2400 bytes and a partial one at the end is not asked: 3 records and 1000 bytes
  // make 8200, which holds 3 whole ones, while 2399 bytes hold none.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.registros * 2400 + c.bytesExtra);
    std::vector<RegPregunta> v;
    for (int k = 1; k <= c.registros; ++k) v.push_back(Pregunta(QStringLiteral("Pregunta %1").arg(k), "c", "f1", "f2"));
    CrearTemario(QStringLiteral("t.pre"), v, c.bytesExtra);
    dialogos->mostrados.clear();
    Empezar(QStringLiteral("t.pre"));
    int preguntas = 0;
    while (frm->ModoActual() == Modo::Preguntas) {
      ++preguntas;
      EXPECT_EQ(PreguntaEnPantalla(), preguntas);
      Responder(true);
    }
    EXPECT_EQ(preguntas, c.preguntas);
    EXPECT_EQ(RegistroSesion().NumPreguntas, c.preguntas + 1);
    EXPECT_EQ(RegistroSesion().NumFallos, 0);
    EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("t.pre"));
    EXPECT_EQ(dialogos->mostrados.back(), QStringLiteral("FrmStp"));
    EsperarReposo();
  }
}

TEST_F(Sesion, SalirAMitadConservaLoSorteadoYNoMuestraElFin) {
  CrearTemario(QStringLiteral("cinco.pre"), 5);
  for (bool porTecla : {false, true}) {
    SCOPED_TRACE(porTecla ? "Esc" : "CmdSalir");
    dialogos->mostrados.clear();
    Empezar(QStringLiteral("cinco.pre"));
    Responder(false);
    Responder(true);
    // The key goes to an answer box, where the focus may be while answering, so Esc has to work
    // from there too.
    if (porTecla) QTest::keyClick(TxbRe(*frm)[1], Qt::Key_Escape);
    else Control<QPushButton>(*frm, "CmdSalir")->click();
    // Two questions were answered and the third was left on screen, which gives 1 + 2.
    EXPECT_EQ(RegistroSesion().NumPreguntas, 3);
    EXPECT_EQ(RegistroSesion().NumFallos, 1);
    EXPECT_EQ(RegistroSesion().Fallada(1), 1);
    EXPECT_EQ(Vistos(QStringLiteral("FrmStp")), 0);
    EsperarReposo();
  }
}

TEST_F(Sesion, ElSelectorCanceladoNoCambiaNada) {
  CrearTemario(QStringLiteral("a.pre"), 3);
  CrearTemario(QStringLiteral("b.pre"), 3);
  Empezar(QStringLiteral("a.pre"));
  Responder(false);
  Control<QPushButton>(*frm, "CmdSalir")->click();
  Disparar("MenSes");  // the chooser closes with nothing chosen
  EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("a.pre"));
  // These are the values the first session left, one answer given and question 2 on screen:
  // cancelling must not reset them.
  EXPECT_EQ(RegistroSesion().NumPreguntas, 2);
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  EXPECT_EQ(RegistroSesion().Fallada(1), 1);
  EsperarReposo();
}

TEST_F(Sesion, ElVeredictoNombraLaCajaDeLaRespuestaCorrecta) {
  CrearTemario(QStringLiteral("t.pre"), 5);
  // Fixes the places of the first three questions. The file has five, so the session is still
  // running after the third answer.
  azar->posiciones = {1, 2, 3};
  Empezar(QStringLiteral("t.pre"));
  for (int p = 1; p <= 3; ++p) {
    // Kept now because NumPreg already belongs to the next question once the answer is given.
    const qint16 numero = PreguntaActual().NumPreg;
    ASSERT_EQ(PreguntaActual().PosCorrecta, p);
    LeerVeredicto();
    // The boxes are indexed from 0 and places from 1, so p % 3 is the box after the right one, and
    // wrong for every p: place 1 clicks index 1, the second box, and place 3 wraps to index 0, the
    // first.
    emit TxbRe(*frm)[p % 3]->Click();
    EXPECT_EQ(veredictos.back(), Mal(p));
    EXPECT_EQ(RegistroSesion().Fallada(p), numero);
  }
}

// Each box shows its field whole, in the order the right answer's place gives.
TEST_F(Sesion, LaColocacionSigueElLugarDeLaCorrecta) {
  RegPregunta r = Pregunta(QStringLiteral("Primera línea\r\nsegunda línea"), QStringLiteral("Correcta"),
                           QStringLiteral("Falsa uno"), QStringLiteral("Falsa dos"));
  CrearTemario(QStringLiteral("t.pre"), std::vector<RegPregunta>(3, r));
  azar->posiciones = {1, 2, 3};
  Empezar(QStringLiteral("t.pre"));
  // The field is 600 characters long and the text fills 28 of them, counting the line break as
  // two, CR and LF. The box gives that break back as a single newline, so the padding is 572
  // blanks and the expected text 599 characters.
  const QString e = QStringLiteral("Primera línea\nsegunda línea") + QString(600 - 28, QLatin1Char(' '));
  ASSERT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), e);
  // Keyed by the right answer's place. The wrong answers do not keep their order throughout: with
  // the right one third, "Falsa dos" comes before "Falsa uno".
  const std::map<int, std::vector<QString>> tabla = {{1, {"Correcta", "Falsa uno", "Falsa dos"}},
                                                     {2, {"Falsa uno", "Correcta", "Falsa dos"}},
                                                     {3, {"Falsa dos", "Falsa uno", "Correcta"}}};
  std::set<int> vistos;
  while (frm->ModoActual() == Modo::Preguntas) {
    vistos.insert(PreguntaActual().PosCorrecta);
    const auto& fila = tabla.at(PreguntaActual().PosCorrecta);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(TxbRe(*frm)[i]->toPlainText().size(), 600);
      EXPECT_EQ(SinBlancos(TxbRe(*frm)[i]->toPlainText()), fila[i]) << "PosCorrecta " << PreguntaActual().PosCorrecta;
    }
    Responder(true);
  }
  // Without this the test would pass even if some rows of the table were never tried.
  EXPECT_EQ(vistos.size(), 3u);
}

TEST(Azar, ResembrarEnUnMilisegundoDaTodosLosLugares) {
  AzarReloj azar;
  int dentro = 0;  // batches that fitted in one millisecond; a loaded machine may stretch many
  const auto plazo = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Stops at five batches that count or after 3 seconds, so a slow machine cannot hang the test.
  while (dentro < 5 && std::chrono::steady_clock::now() < plazo) {
    std::set<int> vistos;
    const auto inicio = std::chrono::steady_clock::now();
    // With even draws, 30 of them miss one of the three places about 16 times in a million, so a
    // missing place points to the seeding and not to bad luck.
    for (int i = 0; i < 30; ++i) {
      azar.Reiniciar();
      vistos.insert(azar.Posicion());
    }
    // A slower batch proves nothing, as the clock moving on could have varied the seed by itself.
    // Within one millisecond, a seed taken from the milliseconds alone would repeat the same
    // place.
    if (std::chrono::steady_clock::now() - inicio >= std::chrono::milliseconds(1)) continue;
    ++dentro;
    EXPECT_EQ(vistos, (std::set<int>{1, 2, 3}));
  }
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Instrumented draws are many times slower: here the timing is the plain build's to check.
  if (dentro == 0) GTEST_SKIP() << "no batch of draws fits in one millisecond under the sanitizer";
#endif
#endif
  EXPECT_GT(dentro, 0) << "no batch of draws fitted in one millisecond";
}

TEST_F(Sesion, LasTeclasDeFuncionContestanSoloAlPreguntar) {
  CrearTemario(QStringLiteral("t.pre"), 10);
  struct Caso {
    int modo;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
    int caja;  // box answered, -1 none
  } casos[] = {{1, Qt::Key_F3, Qt::ShiftModifier, 1}, {1, Qt::Key_F2, Qt::ControlModifier, 0},
               {1, Qt::Key_F4, Qt::AltModifier, 2},   {1, Qt::Key_F2, Qt::NoModifier, 0},
               {1, Qt::Key_F5, Qt::NoModifier, -1},   {1, Qt::Key_Return, Qt::NoModifier, -1},
               {0, Qt::Key_F3, Qt::NoModifier, -1},   {2, Qt::Key_F3, Qt::NoModifier, -1}};
  // The right answer is in the second box every time, so F3 is right and F2 and F4 are wrong. Four
  // cases answer, which ten questions cover without reaching the end.
  azar->posiciones = std::deque<int>(10, 2);
  Empezar(QStringLiteral("t.pre"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::unique_ptr<char[]>(QTest::toString(c.tecla)).get());  // toString's copy is ours to free
    SCOPED_TRACE(c.modo);
    PonerModo(static_cast<Modo>(c.modo));
    const qint16 antes = RegistroSesion().NumPreguntas;
    veredictos.clear();
    // A case that answers nothing leaves its queued action unused; it must go before the next one
    // is queued, or two would be waiting.
    dialogos->acciones.clear();
    LeerVeredicto();
    QTest::keyClick(TxbRe(*frm)[0], c.tecla, c.mods);
    if (c.caja < 0) {
      EXPECT_TRUE(veredictos.empty());
      EXPECT_EQ(RegistroSesion().NumPreguntas, antes);
    } else {
      ASSERT_EQ(veredictos.size(), 1u);
      // Box 1 is the second, index from 0, and holds the right answer; the others must name place
      // 2.
      EXPECT_EQ(veredictos[0], c.caja == 1 ? kBien : Mal(2));
      EXPECT_EQ(RegistroSesion().NumPreguntas, antes + 1);
    }
    // Cases in the other modes must not stop the following ones from being asked.
    PonerModo(Modo::Preguntas);
  }
}

TEST_F(Sesion, UnClicAlEditarNoHaceNada) {
  CrearTemario(QStringLiteral("t.pre"), 3);
  Empezar(QStringLiteral("t.pre"));
  PonerModo(Modo::Edicion);
  // The signal is emitted directly, so the mode check is tested in what receives it and not in the
  // box.
  emit TxbRe(*frm)[0]->Click();
  EXPECT_EQ(RegistroSesion().NumPreguntas, 1);
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(Vistos(QStringLiteral("FrmMB")), 0);
}

TEST_F(Sesion, ArchivoQueCreceOMenguaDuranteLasPreguntas) {
  CrearTemario(QStringLiteral("t.pre"), 2);
  Empezar(QStringLiteral("t.pre"));
  CrearTemario(QStringLiteral("t.pre"), 4);  // another program appends two
  std::vector<int> preguntas{PreguntaEnPantalla()};
  while (frm->ModoActual() == Modo::Preguntas) {
    Responder(true);
    // After the last answer there is no question to read, so the mode is checked again before
    // adding one.
    if (frm->ModoActual() == Modo::Preguntas) preguntas.push_back(PreguntaEnPantalla());
  }
  EXPECT_EQ(preguntas, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(RegistroSesion().NumPreguntas, 5);

  // Cut to 2 records while question 4 is on screen: the last remaining one comes next, then the end.
  CrearTemario(QStringLiteral("t.pre"), 5);
  Empezar(QStringLiteral("t.pre"));
  for (int i = 0; i < 3; ++i) Responder(true);
  ASSERT_EQ(PreguntaEnPantalla(), 4);
  CrearTemario(QStringLiteral("t.pre"), 2);
  Responder(false);
  EXPECT_EQ(PreguntaEnPantalla(), 2);
  EXPECT_EQ(RegistroSesion().Fallada(1), 4);
  Responder(true);
  EsperarReposo();
  // It counts questions asked, not records: four answers before the cut question's successor, then
  // question 2 again, give 1 + 5, though the file holds 2.
  EXPECT_EQ(RegistroSesion().NumPreguntas, 6);

  // Emptied while a question is on screen: the session ends as at its end, no record 0 is read.
  CrearTemario(QStringLiteral("t.pre"), 3);
  Empezar(QStringLiteral("t.pre"));
  Responder(true);
  CrearTemario(QStringLiteral("t.pre"), 0);
  dialogos->mostrados.clear();
  Responder(true);
  EXPECT_EQ(dialogos->mostrados, (std::vector<QString>{"FrmMB", "FrmStp"}));
  // Started at 1, plus the two answers; the answer given after the file was emptied still counts.
  EXPECT_EQ(RegistroSesion().NumPreguntas, 3);
  EsperarReposo();
}

TEST_F(Sesion, UnArchivoEnormeAcabaAntesDeQueLosContadoresDenLaVuelta) {
  CrearTemario(QStringLiteral("t.pre"), 1);
  ASSERT_TRUE(QFile::resize(Ruta(QStringLiteral("t.pre")), 40000LL * 2400));  // sparse
  Empezar(QStringLiteral("t.pre"));
  EXPECT_EQ(PreguntaEnPantalla(), 1);
  Responder(true);
  EXPECT_EQ(PreguntaActual().NumPreg, 2);
  EXPECT_EQ(frm->ModoActual(), Modo::Preguntas);
  // Answering 32766 questions takes minutes: the rule that ends the session is checked alone.
  const struct {
    std::int64_t registros;
    int preguntas;
  } casos[] = {{0, 0}, {3, 3}, {32766, 32766}, {32767, 32766}, {40000, 32766}, {std::int64_t{1} << 40, 32766}};
  // The counter ends one above the questions asked and is read here as a 16-bit number, whose top
  // is 32767, so 32766 is the most a session can ask: 32767 records already lose one. The last
  // case, 2 to the 40th, would become 0 if the count were cut to 32 bits.
  for (const auto& c : casos) EXPECT_EQ(PreguntasDeLaSesion(c.registros), c.preguntas) << c.registros;
}

TEST_F(Sesion, UnArchivoDesaparecidoTerminaElProgramaConSuMensaje) {
  CrearTemario(QStringLiteral("t.pre"), 3);
  Empezar(QStringLiteral("t.pre"));
  ASSERT_TRUE(QFile::remove(Ruta(QStringLiteral("t.pre"))));
  // The file is missed after the answer, when the next question is needed, so the ending is
  // awaited around Responder.
  EsperarFin([&] { Responder(true); });
  EXPECT_EQ(UltimoMensaje().texto, Texto(6) + QStringLiteral(" t.pre"));
  EXPECT_EQ(UltimoMensaje().estilo, 16);
}

TEST_F(Sesion, LasFalladasSinTopeSeGuardanParaElRepaso) {
  CrearTemario(QStringLiteral("largo.pre"), 130);
  Empezar(QStringLiteral("largo.pre"));
  while (frm->ModoActual() == Modo::Preguntas) Responder(false);
  EXPECT_EQ(RegistroSesion().NumFallos, 130);
  EXPECT_EQ(RegistroSesion().NumPreguntas, 131);
  EXPECT_EQ(RegistroSesion().Fallada(125), 125);
  // Every question was failed, so failure k is question k; 125 and 126 are checked side by side to
  // show that the list goes on past 125.
  for (int k : {1, 125, 126, 130}) EXPECT_EQ(RegistroSesion().Fallada(k), k);
  EXPECT_EQ(RegistroSesion().Fallada(131), 0);

  std::vector<int> repaso;
  Disparar("MenRepFal");
  while (frm->ModoActual() == Modo::Preguntas) {
    repaso.push_back(PreguntaEnPantalla());
    Responder(false);
  }
  ASSERT_EQ(repaso.size(), 130u);
  // The vector counts from 0, so index 125 is the 126th question reviewed.
  EXPECT_EQ(repaso[125], 126);
  EXPECT_EQ(repaso.back(), 130);
  EXPECT_EQ(RegistroSesion().NumFallos, 130);

  // A new session forgets them.
  CrearTemario(QStringLiteral("uno.pre"), 1);
  Empezar(QStringLiteral("uno.pre"));
  // The new session has one question, still unanswered, so even the first place must be empty.
  EXPECT_EQ(RegistroSesion().Fallada(126), 0);
  EXPECT_EQ(RegistroSesion().Fallada(1), 0);
}
}  // namespace
