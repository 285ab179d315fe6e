#include "study/Estudio.h"

#include "app/Accesibilidad.h"
#include "app/CajaTexto.h"
#include "app/FrmPr.h"
#include "catalogue/Catalogo.h"
#include "platform/Colores.h"
#include "store/FrmCuadroLista.h"
#include "store/ModArchivos.h"
#include "study/FrmGRF.h"
#include "study/FrmMB.h"
#include "study/FrmStp.h"

#include <QLabel>
#include <algorithm>
#include <limits>

namespace {
// NumPreguntas counts one draw more than the questions: it must still fit in 16 bits.
constexpr std::int64_t MaxRegistrosSesion = std::numeric_limits<qint16>::max() - 1;
}  // namespace

void Estudio::MenSes_Click() {
  if (!ElegirTemario(mod_, &frm_)) return;
  frm_.FijarFondo(Color::Marron);
  frm_.ActivarMenus(false, ConControles{});
  frm_.NumPreg = 0;
  mod_.NumPreguntas = 0;
  mod_.NumFallos = 0;
  frm_.Falladas.fill(0);
  falladasDemas_.clear();
  mod_.TemarioSesion = mod_.Temario;
  frm_.RepasoFalladas = false;
  frm_.IndFallada = 0;
  frm_.CuaInt->hide();
  frm_.Modo = 1;
  SacarNuevaPreg();
}

void Estudio::SacarNuevaPreg() {
  mod_.ComprobarArchivo(mod_.Temario);
  mod_.AbrirArchivo(mod_.Temario, 0);
  // Afresh: the file may have grown or shrunk. Records past what the 16-bit counters reach
  // are never asked, so a huge file ends its session instead of wrapping round.
  const std::int64_t cuenta = std::min<std::int64_t>(mod_.Ranura.NumRegistros(), MaxRegistrosSesion);
  ++mod_.NumPreguntas;
  frm_.azar.Reiniciar();
  ++frm_.NumPreg;
  // A syllabus emptied while the session ran ends it too: there is no record 0 to show.
  if (frm_.NumPreg == cuenta + 1 || cuenta == 0) {
    MostrarFin();
    mod_.Ranura.Cerrar();
    frm_.CmdSalir_Click();
    return;
  }
  if (frm_.NumPreg < 1) frm_.NumPreg = 1;
  if (frm_.NumPreg > cuenta) frm_.NumPreg = static_cast<qint16>(cuenta);
  mod_.Reg = mod_.Ranura.Leer(frm_.NumPreg);
  MostrarPregunta();
  mod_.Ranura.Cerrar();
}

void Estudio::MostrarPregunta() {
  const RegPregunta& r = mod_.Reg;
  frm_.PosCorrecta = static_cast<qint16>(frm_.azar.Posicion());
  const QString* orden[3];
  switch (frm_.PosCorrecta) {
    case 1: orden[0] = &r.Correcta, orden[1] = &r.Falsa1, orden[2] = &r.Falsa2; break;
    case 2: orden[0] = &r.Falsa1, orden[1] = &r.Correcta, orden[2] = &r.Falsa2; break;
    default: orden[0] = &r.Falsa2, orden[1] = &r.Falsa1, orden[2] = &r.Correcta; break;  // Falsa2 above Falsa1
  }
  Accesibilidad::AntesDePregunta(frm_, r.Enunciado, {*orden[0], *orden[1], *orden[2]});
  frm_.TxbPe->FijarTexto(r.Enunciado);
  for (int i = 0; i < 3; ++i) frm_.TxbRe[i]->FijarTexto(*orden[i]);
}

void Estudio::MostrarFin() {
  FrmStp fin(&frm_);
  mod_.plataforma.dialogos->Mostrar(fin);
}

void Estudio::TxbRe_Click(int Index) {
  // Only questioning answers: while editing the boxes are edit fields, and when idle they are hidden.
  if (frm_.Modo != 1) return;
  if (frm_.PosCorrecta == Index + 1) {
    TocarSonido(QStringLiteral("Zorval1.wav"));
    FrmMB veredicto(&frm_, 4);
    mod_.plataforma.dialogos->Mostrar(veredicto);
  } else {
    TocarSonido(QStringLiteral("Zorval2.wav"));
    FrmMB veredicto(&frm_, 5, frm_.PosCorrecta);
    mod_.plataforma.dialogos->Mostrar(veredicto);
    if (!frm_.RepasoFalladas) AnotarFallo();
  }
  if (!frm_.RepasoFalladas) SacarNuevaPreg();
  else if (frm_.IndFallada < mod_.NumFallos) SacarPregFalladas();
  else FinRepaso();
}

void Estudio::AnotarFallo() {
  ++mod_.NumFallos;
  if (mod_.NumFallos <= MaxFalladas) frm_.Falladas[mod_.NumFallos] = frm_.NumPreg;
  else falladasDemas_.push_back(frm_.NumPreg);
}

qint16 Estudio::Fallada(int k) const {
  if (k >= 1 && k <= MaxFalladas) return frm_.Falladas[k];
  const auto i = static_cast<std::size_t>(k - MaxFalladas - 1);
  return k > MaxFalladas && i < falladasDemas_.size() ? falladasDemas_[i] : 0;
}

bool Estudio::Form_KeyDown(int tecla, Qt::KeyboardModifiers) {
  // Shift, Ctrl and Alt are not looked at.
  if (frm_.Modo != 1) return false;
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
  Sonido* s = mod_.plataforma.sonido.get();
  if (!s) return;
  s->Parar();
  s->Reproducir(mod_.RutaApl + nombre);
}

void Estudio::MenRepFal_Click() {
  if (mod_.NumFallos == 0) {
    mod_.MsgBox(Texto(50), Estilo::StopAceptar);
    return;
  }
  frm_.RepasoFalladas = true;
  frm_.FijarFondo(Color::Marron);
  frm_.ActivarMenus(false, ConControles{});
  frm_.CuaInt->hide();
  // The last review was left on its last question: asking to repeat starts again from the first.
  if (frm_.IndFallada >= mod_.NumFallos) frm_.IndFallada = 0;
  repasoAcabado_ = false;
  SacarPregFalladas();
  if (!repasoAcabado_) frm_.Modo = 1;
}

void Estudio::SacarPregFalladas() {
  ++frm_.IndFallada;
  mod_.ComprobarArchivo(mod_.TemarioSesion);
  mod_.AbrirArchivo(mod_.TemarioSesion, 0);
  // A record the file no longer holds (the syllabus was made anew) is skipped.
  const std::int64_t cuenta = mod_.Ranura.NumRegistros();
  auto existe = [cuenta](qint16 n) { return n >= 1 && n <= cuenta; };
  while (frm_.IndFallada <= mod_.NumFallos && !existe(Fallada(frm_.IndFallada))) ++frm_.IndFallada;
  if (frm_.IndFallada > mod_.NumFallos) {
    mod_.Ranura.Cerrar();
    FinRepaso();
    return;
  }
  frm_.azar.Reiniciar();
  frm_.NumPreg = Fallada(frm_.IndFallada);
  mod_.Reg = mod_.Ranura.Leer(frm_.NumPreg);
  MostrarPregunta();
  mod_.Ranura.Cerrar();
}

void Estudio::FinRepaso() {
  MostrarFin();
  frm_.IndFallada = 0;
  frm_.FijarFondo(Color::Blanco);
  frm_.ActivarMenus(true, ConControles{});
  frm_.CuaInt->show();
  frm_.VaciarCajas();
  frm_.Modo = 0;
  repasoAcabado_ = true;
}

void Estudio::MenGrf_Click() {
  if (mod_.TemarioSesion.isEmpty()) {
    mod_.MsgBox(Texto(51), Estilo::StopAceptar);
    return;
  }
  FrmGRF grafico(mod_, &frm_);
  mod_.plataforma.dialogos->Mostrar(grafico);
}
