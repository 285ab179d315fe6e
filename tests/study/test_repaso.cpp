// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>

#include "BancoEstudio.h"
#include "catalogue/Catalogo.h"

namespace {
// Runs a session with chosen failures, then starts the review from its menu and compares the
// questions it asks with the list the session left. The review reads the session's record and
// syllabus name but keeps its own place in PreguntaActual().IndFallada, which outlives leaving it
// halfway and returns to 0 at its end. Each test therefore needs SesionFallando before the review
// is started, except where the refusal without a session is what is checked.
class Repaso : public BancoEstudio {
 protected:
  // A session over n questions, failing those listed, run to its end.
  void SesionFallando(int n, std::initializer_list<int> fallar) {
    CrearTemario(QStringLiteral("t.pre"), n);
    Empezar(QStringLiteral("t.pre"));
    while (frm->ModoActual() == Modo::Preguntas)
      Responder(std::find(fallar.begin(), fallar.end(), PreguntaActual().NumPreg) == fallar.end());
  }
  // Answers the review through, alternately right and wrong; the questions asked.
  std::vector<int> RepasarHastaElFin(int maximo = 1000) {
    // The limit leaves a review open on purpose: with maximo at 2, two questions are answered and
    // the third stays on screen. The default of 1000 also ends the loop if the review never
    // finishes.
    std::vector<int> r;
    bool bien = true;
    while (frm->ModoActual() == Modo::Preguntas && maximo-- > 0) {
      r.push_back(PreguntaEnPantalla());
      Responder(bien);
      bien = !bien;
    }
    return r;
  }
  std::vector<int> Comenzar() {
    Disparar("MenRepFal");
    return RepasarHastaElFin();
  }
};

TEST_F(Repaso, PreguntaLasFalladasEnOrdenSinTocarElRegistroDeLaSesion) {
  SesionFallando(5, {2, 5});
  // Taken before the reviews so that the list can be compared after each of them.
  const auto falladas = RegistroSesion().Falladas;
  // Appended questions move no record number; another syllabus chosen since plays no part.
  CrearTemario(QStringLiteral("t.pre"), 7);
  CrearTemario(QStringLiteral("otro.pre"), 1);
  mod->Temario = QStringLiteral("otro.pre");
  // The second round shows that a finished review starts again from the first failure.
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    dialogos->mostrados.clear();
    Disparar("MenRepFal");
    EXPECT_TRUE(PreguntaActual().RepasoFalladas);
    EXPECT_EQ(frm->ModoActual(), Modo::Preguntas);
    EXPECT_EQ(frm->Fondo(), 16512u);
    EXPECT_FALSE(Control<QMenu>(*frm, "MenEstdis")->menuAction()->isEnabled());
    EXPECT_FALSE(Control<QLabel>(*frm, "CuaInt")->isVisibleTo(frm.get()));
    // Question 2 is answered right and 5 wrong, so the unchanged counts below also prove that a
    // wrong answer in the review is not recorded.
    EXPECT_EQ(RepasarHastaElFin(), (std::vector<int>{2, 5}));
    EXPECT_EQ(dialogos->mostrados, (std::vector<QString>{"FrmMB", "FrmMB", "FrmStp"}));
    EXPECT_EQ(PreguntaActual().IndFallada, 0);
    EXPECT_EQ(RegistroSesion().NumFallos, 2);
    EXPECT_EQ(RegistroSesion().NumPreguntas, 6);
    EXPECT_EQ(RegistroSesion().Falladas, falladas);
    EXPECT_TRUE(PreguntaActual().RepasoFalladas);
    EsperarReposo();
  }
  EXPECT_EQ(sonido->reproducidos.size(), 5u + 4u);  // the review sounds as a session does
}

TEST_F(Repaso, SinFalladasSeNiegaConElTextoCincuenta) {
  // Both ways of having nothing to review: no session yet, and a session of three right answers.
  for (bool conSesion : {false, true}) {
    SCOPED_TRACE(conSesion);
    if (conSesion) SesionFallando(3, {});
    dialogos->mostrados.clear();
    dialogos->mensajes.clear();
    Disparar("MenRepFal");
    ASSERT_EQ(dialogos->mensajes.size(), 1u);
    EXPECT_EQ(UltimoMensaje().texto, Texto(50));
    EXPECT_EQ(UltimoMensaje().estilo, 16);
    EXPECT_TRUE(dialogos->mostrados.empty());
    EXPECT_FALSE(PreguntaActual().RepasoFalladas);
    EsperarReposo();
  }
}

TEST_F(Repaso, DejadoConSalirSigueDondeSeQuedo) {
  SesionFallando(4, {1, 3, 4});
  Disparar("MenRepFal");
  EXPECT_EQ(PreguntaEnPantalla(), 1);
  Control<QPushButton>(*frm, "CmdSalir")->click();
  // The index is that of the failure on screen when the review was left, and the next review goes
  // on after it: from 1 in the list 1, 3, 4 it asks 3 and 4.
  EXPECT_EQ(PreguntaActual().IndFallada, 1);
  EsperarReposo();
  EXPECT_EQ(Comenzar(), (std::vector<int>{3, 4}));
  EXPECT_EQ(PreguntaActual().IndFallada, 0);

  // Left on its last question: asked to repeat, the review starts again from the first.
  Disparar("MenRepFal");
  // Answers 1 and 3, which leaves 4, the third and last failure, on screen.
  RepasarHastaElFin(2);
  ASSERT_EQ(PreguntaEnPantalla(), 4);
  Control<QPushButton>(*frm, "CmdSalir")->click();
  EXPECT_EQ(PreguntaActual().IndFallada, 3);
  EXPECT_EQ(Comenzar(), (std::vector<int>{1, 3, 4}));
}

TEST_F(Repaso, SeSaltanLosRegistrosQueElArchivoRehechoYaNoTiene) {
  SesionFallando(5, {2, 5});
  CrearTemario(QStringLiteral("t.pre"), 3);  // deleted and made anew, shorter
  // Failure 5 lies beyond the 3 records of the new file and is passed over without a message; 2 is
  // still there.
  EXPECT_EQ(Comenzar(), (std::vector<int>{2}));
  EXPECT_EQ(PreguntaActual().IndFallada, 0);
  EsperarReposo();

  CrearTemario(QStringLiteral("t.pre"), 1);  // none left: the end box at once, then idle
  dialogos->mostrados.clear();
  Disparar("MenRepFal");
  EXPECT_EQ(dialogos->mostrados, (std::vector<QString>{"FrmStp"}));
  EXPECT_EQ(PreguntaActual().IndFallada, 0);
  // The file must be closed even when no question could be shown.
  EXPECT_FALSE(mod->Ranura.Abierta());
  EsperarReposo();
}

TEST_F(Repaso, UnTemarioBorradoTerminaElPrograma) {
  SesionFallando(3, {2});
  ASSERT_TRUE(QFile::remove(Ruta(QStringLiteral("t.pre"))));
  EsperarFin([&] { Disparar("MenRepFal"); });
  EXPECT_EQ(UltimoMensaje().texto, Texto(6) + QStringLiteral(" t.pre"));
}
}  // namespace
