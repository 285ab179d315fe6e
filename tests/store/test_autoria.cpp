// SPDX-License-Identifier: GPL-3.0-or-later
// Creating syllabi, saving questions and deleting syllabi, through the real main window.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "ui/CajaTexto.h"
#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "ui/Colores.h"
#include "platform/Dialogos.h"
#include "ui/Twips.h"
#include "store/Autoria.h"
#include "store/FrmImpBox.h"
#include "formato/Windows1252.h"

namespace {
// Key presses carrying any character, as a keyboard layout would send them.
void Teclear(QWidget* w, const QString& texto) {
  // Each character travels only as the text of its event: the key code is Qt::Key_unknown, so a
  // handler that looks for a particular key does not react. Keys that must act as keys, such as
  // Return, Tab or Esc, are sent with QTest::keyClick instead.
  for (const QChar c : texto) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The confirmation is spelled out here rather than taken from Texto(), so a change in the
// program's own wording fails these tests.
QString Guardar() { return QStringLiteral("¿Guardar pregunta?"); }

// A dialog runs inside the command that opens it, so a test queues its steps first, in the order
// the dialogs will come, and only then calls Disparar. Once editing has begun, the boxes and
// buttons of the window are used directly.
class PruebaAutoria : public Banco {
 protected:
  // The user types nombre into the next name dialog and presses Aceptar.
  void DarNombre(const QString& nombre) {
    // The name is captured by value because the action runs later, after DarNombre has returned.
    // The checks inside it run each time a name dialog opens, so they also hold for the dialogs
    // that follow a refused name.
    dialogos->acciones.push_back([this, nombre](QDialog& d) {
      auto* caja = d.findChild<QLineEdit*>(QStringLiteral("CuaT"));
      ASSERT_NE(caja, nullptr);
      EXPECT_TRUE(caja->text().isEmpty()) << "the name dialog opens empty";
      EXPECT_FALSE(Control<QMenu>(*frm, "MenArc")->menuAction()->isEnabled())
          << "menus are off while the dialog is shown";
      // Asking for the name does not start editing; the mode changes only after a name has been
      // accepted.
      EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
      caja->setText(nombre);
      d.findChild<QPushButton*>(QStringLiteral("CmdAcep"))->click();
    });
  }
  void Cancelar() {
    dialogos->acciones.push_back([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("CmdCanc"))->click(); });
  }
  void PulsarEsc() {
    // Esc goes to the text box, where a user would be typing, so the key has to get from there to
    // the dialog to cancel it.
    dialogos->acciones.push_back(
        [](QDialog& d) { QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("CuaT")), Qt::Key_Escape); });
  }
  // The title bar's close box.
  void CerrarVentana() {
    // Neither button is pressed, and that matters: Cancelar and Esc empty Temario, while this way
    // out leaves it as it was.
    dialogos->acciones.push_back([](QDialog& d) { d.close(); });
  }

  std::array<CajaTexto*, 4> Cajas() const {
    // The order is that of the fields in the record: question, right answer, two wrong ones. While
    // editing, the first answer box is always the right one; only a session mixes the positions.
    return {Control<CajaTexto>(*frm, "TxbPe"), TxbRe(*frm)[0], TxbRe(*frm)[1], TxbRe(*frm)[2]};
  }

  // Text put into the four boxes as the user would paste it.
  void Escribir(const QString& e, const QString& c, const QString& f1, const QString& f2) {
    Teclear(*frm, e, c, f1, f2);
  }

  // Editing, as entering it leaves the window: the focus in the question box.
  void EsperarEdicion() {
    EsperarAspecto(Modo::Edicion);
    // The window's own focusWidget() is asked because it answers even when the window is not
    // active. QApplication::focusWidget() needs an active window.
    EXPECT_EQ(frm->focusWidget(), Control<CajaTexto>(*frm, "TxbPe"));
  }

  // Hidden files are listed too, so a hidden working file left in the folder would also be
  // noticed.
  QStringList Archivos() const { return QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden); }

  QByteArray Registros(const std::vector<RegPregunta>& v) const {
    QByteArray b;
    // Records follow one another with no header or separator, 2400 bytes each (four fields of
    // 600), so the result can be compared with a whole file.
    for (const RegPregunta& r : v) b += r.ABytes();
    return b;
  }
  // The records that CrearTemario(nombre, n) wrote.
  QByteArray Registros(int n) const { return Registros(PreguntasNumeradas(n)); }
};

// Accepted are A to Z, a to z, Ñ, ñ and the blank. The single characters at the end of the table
// sit just outside those codes and catch a range that is off by one: '@' is 64 and 'A' 65, 'Z' is
// 90 and '[' 91, 'Ñ' is 209 between 'Ð' 208 and 'Ò' 210.
TEST(ValidarNombre, SoloLetrasSinAcentoEnyeYBlanco) {
  struct Caso {
    const char* nombre;
    bool ok;
  } casos[] = {
      {"Historia", true},
      {"AZ az", true},
      {"Año Ñu", true},
      {"   ", true},
      {" espacios al final  ", true},
      {"tema1", false},
      {"bio.pre", false},
      {"José", false},
      {"pingüino", false},
      {"a-b", false},
      {"a\tb", false},
      // Neighbours of the accepted codes.
      {"@", false},
      {"[", false},
      {"`", false},
      {"{", false},
      {"Ð", false},
      {"Ò", false},
      {"ð", false},
      {"ò", false},
  };
  for (const Caso& c : casos) {
    // Starts as the opposite of what is expected, so a call that left ok untouched would fail in
    // every case.
    bool ok = !c.ok;
    Autoria::ValidarNombre(QString::fromUtf8(c.nombre), ok);
    EXPECT_EQ(ok, c.ok) << c.nombre;
  }
}

TEST_F(PruebaAutoria, ElTemarioNuevoPideOtraVezSinAvisoHastaUnNombreValido) {
  // Put in the corner first; otherwise the position checked at the end could simply be the one it
  // already had.
  Control<QPushButton>(*frm, "CmdHlp")->move(0, 0);
  for (const char* malo : {"tema1", "Qué", "bio.pre", "a,b"}) DarNombre(QString::fromUtf8(malo));
  DarNombre(QStringLiteral("Biología"));  // an accented vowel, refused too
  DarNombre(QStringLiteral("Historia"));
  // One command goes through all the queued dialogs, since it asks again after each refused name.
  Disparar("MenCT");

  // Four bad names, the accented one and the valid one: 4 + 1 + 1 = 6.
  EXPECT_EQ(dialogos->mostrados.size(), 6u);
  for (const QString& m : dialogos->mostrados) EXPECT_EQ(m, QStringLiteral("FrmImpBox"));
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_EQ(mod->Temario, QStringLiteral("Historia.pre"));
  EsperarEdicion();
  // The help button is put back where the layout puts it.
  const QSizeF W = Twips::TamanoExterior(frm.get());
  // The layout is worked out in twips and turned into pixels at the end. With 15 twips to the
  // pixel, an outer width of 9000 and a button 1200 wide, x is (9000 - 1200) / 1.2 / 15 = 433.3,
  // rounded to 433.
  const double tx = Twips::PorPixelX(frm.get()), ty = Twips::PorPixelY(frm.get());
  const double w = Control<QPushButton>(*frm, "CmdHlp")->width() * tx,
               h = Control<QPushButton>(*frm, "CmdHlp")->height() * ty;
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->x(), std::lround((W.width() - w) / 1.2 / tx));
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->y(), std::lround((W.height() - h) / 1.14 / ty));
  // No file until the first save; leaving at once leaves none behind.
  EXPECT_TRUE(Archivos().isEmpty());
  Control<QPushButton>(*frm, "CmdSalir")->click();
  EsperarReposo();
  EXPECT_TRUE(Archivos().isEmpty());
  EXPECT_EQ(mod->Temario, QStringLiteral("Historia.pre"));
}

TEST_F(PruebaAutoria, CancelarElNombreAcabaConLosMenusActivos) {
  for (int forma = 0; forma < 2; ++forma) {
    SCOPED_TRACE(forma == 0 ? "Cancelar" : "Esc");
    // A name is left there beforehand, so that finding Temario empty afterwards shows the cancel
    // cleared it.
    mod->Temario = QStringLiteral("bio.pre");
    forma == 0 ? Cancelar() : PulsarEsc();
    Disparar("MenCT");
    EXPECT_EQ(mod->Temario, QString());
    EsperarReposo();
  }
  // One dialog for each way of cancelling: a cancel is not taken as a bad name and asked again.
  EXPECT_EQ(dialogos->mostrados.size(), 2u);
  EXPECT_TRUE(dialogos->mensajes.empty());
}

// The close box leaves Temario as it was; what is left there is then tested as a typed name.
TEST_F(PruebaAutoria, CerrarLaCajaDelNombreConservaTemario) {
  struct Caso {
    QString antes;
    size_t mostrados;
  } casos[] = {
      {QString(), 1},                      // as a cancel
      {QStringLiteral("bio.pre"), 2},      // a name left by an earlier command is refused
      {QString(41, QLatin1Char('a')), 2},  // too long
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antes.toStdString());
    dialogos->mostrados.clear();
    mod->Temario = c.antes;
    CerrarVentana();
    // A refused leftover brings up a second dialog, which needs an action of its own. When there
    // is only one dialog, queueing it would leave an action behind for the next case.
    if (c.mostrados == 2) Cancelar();
    Disparar("MenCT");
    EXPECT_EQ(dialogos->mostrados.size(), c.mostrados);
    EsperarReposo();
  }
  // A valid name left in Temario is taken, as if typed again.
  mod->Temario = QStringLiteral("Fisica");
  CerrarVentana();
  Disparar("MenCT");
  EXPECT_EQ(mod->Temario, QStringLiteral("Fisica.pre"));
  EXPECT_EQ(frm->ModoActual(), Modo::Edicion);
}

TEST_F(PruebaAutoria, NombreDeBlancosYGuardarConNoDejanUnArchivoVacioEnLaLista) {
  DarNombre(QStringLiteral("   "));
  Disparar("MenCT");
  EXPECT_EQ(mod->Temario, QStringLiteral("   .pre"));
  Escribir(QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("F1"), QStringLiteral("F2"));
  dialogos->respuestas = {Respuesta::No};
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  ASSERT_EQ(dialogos->mensajes.size(), 1u);
  EXPECT_EQ(dialogos->mensajes[0].texto, Guardar());
  EXPECT_EQ(dialogos->mensajes[0].estilo, 36);
  // The file is there although the answer was No: opening the slot creates it, and nothing has
  // been written to it.
  EXPECT_TRUE(QFile::exists(Ruta(QStringLiteral("   .pre"))));
  EXPECT_EQ(Leer(QStringLiteral("   .pre")).size(), 0);
  EXPECT_FALSE(mod->Ranura.Abierta());
  // A refused confirmation keeps the text and the editing mode, so the user can go on and save
  // later.
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), QStringLiteral("P"));
  EsperarEdicion();

  Control<QPushButton>(*frm, "CmdSalir")->click();
  Elegir(QStringLiteral("   .pre"));  // the chooser lists it
  Disparar("MenAp");
  EXPECT_EQ(mod->Temario, QStringLiteral("   .pre"));
  EsperarEdicion();
}

TEST_F(PruebaAutoria, LasPreguntasGuardadasSeAnadenYLasCajasSeVacian) {
  CrearTemario(QStringLiteral("bio.pre"), 3);
  Control<QPushButton>(*frm, "CmdHlp")->move(0, 0);
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenAp");
  EsperarEdicion();
  EXPECT_EQ(Control<QPushButton>(*frm, "CmdHlp")->pos(), QPoint(0, 0)) << "only a new syllabus moves the help button";

  Escribir(QStringLiteral("¿Dos líneas?\nSí"), QStringLiteral("Correcta"), QString(), QStringLiteral("€"));
  // The focus is moved away first, so that finding it in the question box after the save proves
  // that saving put it there.
  TxbRe(*frm)[1]->setFocus();
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  ASSERT_EQ(dialogos->mensajes.size(), 1u);
  EXPECT_EQ(dialogos->mensajes[0].texto, Guardar());
  EXPECT_EQ(dialogos->mensajes[0].estilo, 36);
  // Empty boxes are stored as blanks; a line break as CR LF.
  const RegPregunta nueva =
      Pregunta(QStringLiteral("¿Dos líneas?\r\nSí"), QStringLiteral("Correcta"), QString(), QStringLiteral("€"));
  // The whole file is compared, so the three earlier records must also be unchanged byte for byte.
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")), Registros(3) + nueva.ABytes());
  for (CajaTexto* c : Cajas()) EXPECT_TRUE(c->toPlainText().isEmpty());
  EsperarEdicion();  // focus back in the question box
  EXPECT_FALSE(mod->Ranura.Abierta());

  // A second question goes behind it.
  Escribir(QStringLiteral("Otra"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  // Three records at the start and two saved make five. The last begins at 4 * 2400 = 9600, where
  // the next line reads it.
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")).size(), 5 * LongRegistro);
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")).mid(4 * LongRegistro),
            Pregunta(QStringLiteral("Otra"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")).ABytes());
}

TEST_F(PruebaAutoria, UnFinalIncompletoSeSobrescribe) {
  // Two whole records and 1000 bytes of a third: 5800 bytes. Only whole records count, so the new
  // one is number 3 and is written at 4800, over the remains, and the file ends at exactly 7200.
  CrearTemario(QStringLiteral("bio.pre"), {Pregunta("a", "b", "c", "d"), Pregunta("e", "f", "g", "h")}, 1000);
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenAp");
  Escribir(QStringLiteral("q"), QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("t"));
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")),
            Registros({Pregunta("a", "b", "c", "d"), Pregunta("e", "f", "g", "h"), Pregunta("q", "r", "s", "t")}));
}

TEST_F(PruebaAutoria, LaDecimaPreguntaEsLaUltimaYAcabaLaEdicion) {
  CrearTemario(QStringLiteral("bio.pre"), 9);
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenAp");
  Escribir(QStringLiteral("Diez"), QStringLiteral("c"), QStringLiteral("f"), QStringLiteral("g"));
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  // The confirmation comes first, then the notice that the syllabus is full. The window then
  // returns to rest by itself, without Salir being pressed.
  ASSERT_EQ(dialogos->mensajes.size(), 2u);
  EXPECT_EQ(dialogos->mensajes[0].texto, Guardar());
  EXPECT_EQ(dialogos->mensajes[0].estilo, 36);
  EXPECT_EQ(dialogos->mensajes[1].texto, Texto(45));
  EXPECT_EQ(dialogos->mensajes[1].estilo, 16);
  EXPECT_EQ(
      Leer(QStringLiteral("bio.pre")),
      Registros(9) +
          Pregunta(QStringLiteral("Diez"), QStringLiteral("c"), QStringLiteral("f"), QStringLiteral("g")).ABytes());
  EsperarReposo();
  EXPECT_EQ(Control<QLabel>(*frm, "LN")->text(), Texto(13));
}

TEST_F(PruebaAutoria, ConNueveGuardadasUnNoNoEscribeNada) {
  CrearTemario(QStringLiteral("bio.pre"), 9);
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenAp");
  Escribir(QStringLiteral("Diez"), QString(), QString(), QString());
  dialogos->respuestas = {Respuesta::No};
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  // Only the confirmation appears: the notice of a full syllabus depends on the tenth question
  // having been saved, not on its having been offered.
  EXPECT_EQ(dialogos->mensajes.size(), 1u);
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")), Registros(9));
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), QStringLiteral("Diez"));
  EsperarEdicion();
}

TEST_F(PruebaAutoria, UnTemarioLlenoSeRechaza) {
  // Ten is the limit itself and twelve a file already beyond it, so the check has to be "ten or
  // more" and not "exactly ten".
  for (int n : {10, 12}) {
    SCOPED_TRACE(n);
    dialogos->mensajes.clear();
    CrearTemario(QStringLiteral("bio.pre"), n);
    const QByteArray antes = Leer(QStringLiteral("bio.pre"));

    Elegir(QStringLiteral("bio.pre"));
    Disparar("MenAp");
    ASSERT_EQ(dialogos->mensajes.size(), 1u);
    EXPECT_EQ(dialogos->mensajes[0].texto,
              QStringLiteral("BIO.PRE Temario lleno. No se pueden introducir más preguntas."));
    EXPECT_EQ(dialogos->mensajes[0].estilo, 16);
    EsperarReposo();
    EXPECT_FALSE(mod->Ranura.Abierta());

    // A new syllabus of the same name appends to it: every save is refused.
    DarNombre(QStringLiteral("bio"));
    // Giving the name of an existing file does not empty it, and at this point the full file is
    // not yet refused; that happens at the save.
    Disparar("MenCT");
    EXPECT_EQ(mod->Temario, QStringLiteral("bio.pre"));
    // Tried twice because a refusal leaves the editing mode on, and the second attempt must be
    // refused just like the first.
    for (int vez = 0; vez < 2; ++vez) {
      Escribir(QStringLiteral("Once"), QString(), QString(), QString());
      Control<QPushButton>(*frm, "CmdGuaPre")->click();
      EXPECT_EQ(UltimoMensaje().texto, Texto(38));
      EXPECT_EQ(UltimoMensaje().estilo, 16);
    }
    // One message from MenAp and one for each of the two saves.
    EXPECT_EQ(dialogos->mensajes.size(), 3u) << "no question is asked";
    EXPECT_EQ(Leer(QStringLiteral("bio.pre")), antes);
    EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->toPlainText(), QStringLiteral("Once"));
    EsperarEdicion();
    // Back to rest, so that the next pass of the loop can use the menus again.
    Control<QPushButton>(*frm, "CmdSalir")->click();
  }
}

TEST_F(PruebaAutoria, AnadirConElSelectorCanceladoNoCambiaNada) {
  CrearTemario(QStringLiteral("bio.pre"), 1);
  // With no action queued, the chooser is shown and ends without a choice.
  Disparar("MenAp");
  EXPECT_EQ(dialogos->mostrados, std::vector<QString>{QStringLiteral("FrmCuadroLista")});
  EXPECT_TRUE(mod->Temario.isEmpty());
  EXPECT_TRUE(dialogos->mensajes.empty());
  EsperarReposo();
}

TEST_F(PruebaAutoria, AnadirAUnArchivoDesaparecidoLoEmpiezaVacio) {
  CrearTemario(QStringLiteral("bio.pre"), 2);
  // The file goes after the chooser has listed it but before it is picked. Setting the row is
  // itself the choice, with no button to press, so the removal has to come first.
  dialogos->acciones.push_back([this](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    QFile::remove(Ruta(QStringLiteral("bio.pre")));
    lista->setCurrentRow(0);
  });
  Disparar("MenAp");
  EsperarEdicion();
  // Adding opens the file, and opening creates a missing one, so the user starts on an empty
  // syllabus. Deleting treats the same situation differently: it ends the program.
  EXPECT_EQ(Leer(QStringLiteral("bio.pre")).size(), 0);
  EXPECT_TRUE(QFile::exists(Ruta(QStringLiteral("bio.pre"))));
}

TEST_F(PruebaAutoria, ElTextoEscritoLlegaAlArchivoEnWindows1252) {
  DarNombre(QStringLiteral("Quimica"));
  Disparar("MenCT");
  frm->show();
  frm->activateWindow();
  // The keys below depend on the real focus, which QApplication reports only for an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  ASSERT_EQ(QApplication::focusWidget(), Control<CajaTexto>(*frm, "TxbPe"));
  Teclear(Control<CajaTexto>(*frm, "TxbPe"), QStringLiteral("¿Qué año?"));
  // Sent as real keys: Return has to add a line break to the question, and Tab has to move to the
  // first answer instead of being typed into the text.
  QTest::keyClick(Control<CajaTexto>(*frm, "TxbPe"), Qt::Key_Return);
  Teclear(Control<CajaTexto>(*frm, "TxbPe"), QStringLiteral("Ñu"));
  QTest::keyClick(Control<CajaTexto>(*frm, "TxbPe"), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), TxbRe(*frm)[0]);
  Teclear(TxbRe(*frm)[0], QStringLiteral("Sí"));
  QTest::mouseClick(Control<QPushButton>(*frm, "CmdGuaPre"), Qt::LeftButton);

  auto campo = [](const QByteArray& b) { return b + QByteArray(LongCampo - b.size(), ' '); };
  // One byte for each accented letter, and CR LF for the Return. The two boxes left empty become
  // 600 blanks each.
  const QByteArray esperado = campo("\xBFQu\xE9 a\xF1o?\r\n\xD1u") + campo("S\xED") + campo("") + campo("");
  EXPECT_EQ(Leer(QStringLiteral("Quimica.pre")), esperado);
  EXPECT_TRUE(Control<CajaTexto>(*frm, "TxbPe")->toPlainText().isEmpty());

  // A question session over the new syllabus shows what was typed.
  Control<QPushButton>(*frm, "CmdSalir")->click();
  Elegir(QStringLiteral("Quimica.pre"));
  Disparar("MenSes");
  ASSERT_EQ(frm->ModoActual(), Modo::Preguntas);
  // Fields are read back at their full 600 characters, so the trailing blanks are removed before
  // comparing. The CR LF of the file is a plain line break again in the box.
  EXPECT_EQ(SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->toPlainText()), QStringLiteral("¿Qué año?\nÑu"));
  // PosCorrecta counts from 1 and the boxes from 0. The right answer may be in any of them here,
  // unlike in editing.
  EXPECT_EQ(SinBlancos(TxbRe(*frm)[PreguntaActual().PosCorrecta - 1]->toPlainText()), QStringLiteral("Sí"));
}

TEST_F(PruebaAutoria, EliminarPreguntaConElNombreEnMayusculas) {
  CrearTemario(QStringLiteral("Bio.pre"), 2);
  HacerSesion(QStringLiteral("Bio.pre"), {2});
  CrearTemario(QStringLiteral("otro.pre"), 1);
  // Cancelar goes first, because Aceptar removes the file that both passes choose.
  for (int respuesta : {Respuesta::Cancelar, Respuesta::Aceptar}) {
    SCOPED_TRACE(respuesta);
    dialogos->mensajes.clear();
    dialogos->respuestas = {respuesta};
    Elegir(QStringLiteral("Bio.pre"));
    Disparar("MenEli");
    ASSERT_EQ(dialogos->mensajes.size(), 1u);
    // Only the message shows the name in capitals; the file looked for afterwards is still
    // Bio.pre.
    EXPECT_EQ(dialogos->mensajes[0].texto, QStringLiteral("Está seguro de querer borrar el temario BIO.PRE?"));
    EXPECT_EQ(dialogos->mensajes[0].estilo, 33);
    EXPECT_EQ(QFile::exists(Ruta(QStringLiteral("Bio.pre"))), respuesta == Respuesta::Cancelar);
    EXPECT_TRUE(QFile::exists(Ruta(QStringLiteral("otro.pre"))));
    EsperarReposo();
  }
  // The record of the last session is not the file's: it stays.
  EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("Bio.pre"));
  EXPECT_EQ(RegistroSesion().NumPreguntas, 3);
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  // Cancelling the chooser asks nothing.
  dialogos->mensajes.clear();
  Disparar("MenEli");
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_TRUE(QFile::exists(Ruta(QStringLiteral("otro.pre"))));
}

// Message boxes that let the test act while one is open, as another program could.
class DialogosConGancho : public DialogosGuion {
 public:
  std::function<void()> alPreguntar;
  int MsgBox(const QString& texto, int estilo) override {
    // The hook is taken out of the member before it runs, so it acts once, on the first box, and
    // later boxes behave as usual. It runs before the base class records the message and gives the
    // reply, as if something happened while the box was open.
    if (alPreguntar) std::exchange(alPreguntar, nullptr)();
    return DialogosGuion::MsgBox(texto, estilo);
  }
};

TEST_F(PruebaAutoria, UnBorradoFallidoSeAvisaYLaOrdenTermina) {
  auto gancho = std::make_unique<DialogosConGancho>();
  // The plain pointer is taken before the move, which leaves gancho empty. The assignment then
  // replaces the former dialogs, so whatever the test queues must be queued after this.
  dialogos = gancho.get();
  plataforma->dialogos = std::move(gancho);
  CrearTemario(QStringLiteral("bio.pre"), 1);
  // The file goes while the confirmation is on screen.
  static_cast<DialogosConGancho*>(dialogos)->alPreguntar = [this] { QFile::remove(Ruta(QStringLiteral("bio.pre"))); };
  Elegir(QStringLiteral("bio.pre"));
  Disparar("MenEli");
  // The confirmation and then the failure. The file was still there when it was chosen and
  // vanished only during the question, so the deletion itself fails and the program goes on.
  ASSERT_EQ(dialogos->mensajes.size(), 2u);
  EXPECT_EQ(dialogos->mensajes[1].texto,
            Texto(33) + QLatin1Char(',') + Texto(42) + QLatin1Char('(') + Texto(43) + QLatin1Char(')'));
  EXPECT_EQ(dialogos->mensajes[1].estilo, 16);
  EXPECT_FALSE(mod->Ranura.Abierta());
  EsperarReposo();
}

TEST_F(PruebaAutoria, EliminarUnArchivoDesaparecidoTerminaElPrograma) {
  CrearTemario(QStringLiteral("bio.pre"), 1);
  // Here the file is gone one step earlier than in the failed deletion above: before the choice,
  // not during the confirmation. The command finds it missing and ends the program instead of
  // returning to rest.
  dialogos->acciones.push_back([this](QDialog& d) {
    QFile::remove(Ruta(QStringLiteral("bio.pre")));
    d.findChild<QListWidget*>(QStringLiteral("CuadList"))->setCurrentRow(0);
  });
  EsperarFin([this] { Disparar("MenEli"); });
  EXPECT_EQ(UltimoMensaje().texto, Texto(6) + QStringLiteral(" bio.pre"));
}
}  // namespace
