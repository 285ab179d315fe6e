// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Estudio.h"

#include "catalogue/Catalogo.h"
#include "platform/Azar.h"
#include "ui/Colores.h"
#include "store/FrmCuadroLista.h"
#include "store/Temarios.h"
#include "study/FrmGRF.h"
#include "study/FrmMB.h"
#include "study/FrmStp.h"
#include "ui/PantallaPrincipal.h"

#include <algorithm>
#include <limits>

qint16 PreguntasDeLaSesion(std::int64_t registros) {
  // NumPreguntas counts one draw more than the questions: it must still fit in 16 bits.
  constexpr std::int64_t maximo = std::numeric_limits<qint16>::max() - 1;
  return static_cast<qint16>(std::clamp<std::int64_t>(registros, 0, maximo));
}

void Estudio::MenSes_Click() {
  if (!ElegirTemario(temarios_, *dialogos_, pantalla_.Ventana())) return;
  // Answers come soon: the sound starts loading while the user reads the first question.
  if (Sonido* s = sonido_.get()) s->Preparar();
  pantalla_.EntrarPreguntas();
  pregunta.NumPreg = 0;
  sesion = SesionEstudio{temarios_.Temario, 0, 0, {}};
  pregunta.RepasoFalladas = false;
  pregunta.IndFallada = 0;
  SacarNuevaPreg();
}

void Estudio::SacarNuevaPreg() {
  temarios_.ComprobarArchivo(temarios_.Temario);
  temarios_.AbrirArchivo(temarios_.Temario, 0);
  // Afresh: the file may have grown or shrunk. Records past what the 16-bit counters reach
  // are never asked, so a huge file ends its session instead of wrapping round.
  const std::int64_t cuenta = PreguntasDeLaSesion(temarios_.Ranura.NumRegistros());
  ++sesion.NumPreguntas;
  azar_->Reiniciar();
  ++pregunta.NumPreg;
  // A syllabus emptied while the session ran ends it too: there is no record 0 to show.
  if (pregunta.NumPreg == cuenta + 1 || cuenta == 0) {
    // The end box over the session's look; idle only once it is closed.
    MostrarFin();
    temarios_.Ranura.Cerrar();
    pantalla_.VolverAlReposo();
    return;
  }
  if (pregunta.NumPreg < 1) pregunta.NumPreg = 1;
  if (pregunta.NumPreg > cuenta) pregunta.NumPreg = static_cast<qint16>(cuenta);
  temarios_.Reg = temarios_.Ranura.Leer(pregunta.NumPreg);
  MostrarPregunta();
  temarios_.Ranura.Cerrar();
}

void Estudio::MostrarPregunta() {
  const RegPregunta& r = temarios_.Reg;
  pregunta.PosCorrecta = static_cast<qint16>(azar_->Posicion());
  const QString* orden[3];
  switch (pregunta.PosCorrecta) {
    case 1: orden[0] = &r.Correcta, orden[1] = &r.Falsa1, orden[2] = &r.Falsa2; break;
    case 2: orden[0] = &r.Falsa1, orden[1] = &r.Correcta, orden[2] = &r.Falsa2; break;
    default: orden[0] = &r.Falsa2, orden[1] = &r.Falsa1, orden[2] = &r.Correcta; break;  // Falsa2 above Falsa1
  }
  pantalla_.MostrarPregunta(r.Enunciado, {*orden[0], *orden[1], *orden[2]});
}

void Estudio::MostrarFin() {
  FrmStp fin(pantalla_.Ventana());
  dialogos_->Mostrar(fin);
}

void Estudio::TxbRe_Click(int Index) {
  // Only questioning answers: while editing the boxes are edit fields, and when idle they are hidden.
  if (pantalla_.ModoActual() != Modo::Preguntas) return;
  if (pregunta.PosCorrecta == Index + 1) {
    TocarSonido(QStringLiteral("Zorval1.wav"));
    FrmMB veredicto(pantalla_.Ventana(), Txt::Correcta);
    dialogos_->Mostrar(veredicto);
  } else {
    TocarSonido(QStringLiteral("Zorval2.wav"));
    FrmMB veredicto(pantalla_.Ventana(), Txt::LaCorrectaEs, pregunta.PosCorrecta);
    dialogos_->Mostrar(veredicto);
    if (!pregunta.RepasoFalladas) AnotarFallo();
  }
  if (!pregunta.RepasoFalladas) SacarNuevaPreg();
  else if (pregunta.IndFallada < sesion.NumFallos) SacarPregFalladas();
  else FinRepaso();
}

void Estudio::AnotarFallo() {
  ++sesion.NumFallos;
  sesion.Falladas.push_back(pregunta.NumPreg);
}

bool Estudio::Form_KeyDown(int tecla, Qt::KeyboardModifiers) {
  // Shift, Ctrl and Alt are not looked at.
  if (pantalla_.ModoActual() != Modo::Preguntas) return false;
  int indice;
  switch (tecla) {
    case Qt::Key_F2: indice = 0; break;
    case Qt::Key_F3: indice = 1; break;
    case Qt::Key_F4: indice = 2; break;
    default: return false;
  }
  TxbRe_Click(indice);
  return true;
}

void Estudio::TocarSonido(const QString& nombre) {
  Sonido* s = sonido_.get();
  if (!s) return;
  s->Parar();
  s->Reproducir(temarios_.RutaApl + nombre);
}

void Estudio::MenRepFal_Click() {
  if (sesion.NumFallos == 0) {
    dialogos_->MsgBox(Texto(Txt::SinFalladas), Estilo::StopAceptar);
    return;
  }
  pregunta.RepasoFalladas = true;
  if (Sonido* s = sonido_.get()) s->Preparar();
  pantalla_.EntrarPreguntas();
  // The last review was left on its last question: asking to repeat starts again from the first.
  if (pregunta.IndFallada >= sesion.NumFallos) pregunta.IndFallada = 0;
  SacarPregFalladas();
}

void Estudio::SacarPregFalladas() {
  ++pregunta.IndFallada;
  temarios_.ComprobarArchivo(sesion.Temario);
  temarios_.AbrirArchivo(sesion.Temario, 0);
  // A record the file no longer holds (the syllabus was made anew) is skipped.
  const std::int64_t cuenta = temarios_.Ranura.NumRegistros();
  auto existe = [cuenta](qint16 n) { return n >= 1 && n <= cuenta; };
  while (pregunta.IndFallada <= sesion.NumFallos && !existe(sesion.Fallada(pregunta.IndFallada))) ++pregunta.IndFallada;
  if (pregunta.IndFallada > sesion.NumFallos) {
    temarios_.Ranura.Cerrar();
    FinRepaso();
    return;
  }
  azar_->Reiniciar();
  pregunta.NumPreg = sesion.Fallada(pregunta.IndFallada);
  temarios_.Reg = temarios_.Ranura.Leer(pregunta.NumPreg);
  MostrarPregunta();
  temarios_.Ranura.Cerrar();
}

void Estudio::FinRepaso() {
  // The end box over the review's look; idle only once it is closed.
  MostrarFin();
  pregunta.IndFallada = 0;
  pantalla_.VolverAlReposo();
}

void Estudio::MenGrf_Click() {
  if (sesion.Temario.isEmpty()) {
    dialogos_->MsgBox(Texto(Txt::SinSesion), Estilo::StopAceptar);
    return;
  }
  FrmGRF grafico(sesion, temarios_, pantalla_.Ventana());
  dialogos_->Mostrar(grafico);
}
