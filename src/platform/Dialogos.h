// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class QDialog;

// Message box styles and answers, as the program speaks them. A style is an icon plus a set
// of buttons.
namespace Estilo {
inline constexpr int Icono = 0xF0, Botones = 0x0F;  // the two parts of a style
inline constexpr int IconoStop = 16, IconoPregunta = 32, IconoAviso = 48, IconoInformacion = 64;
inline constexpr int BotonesAceptar = 0, BotonesAceptarCancelar = 1, BotonesSiNo = 4;

inline constexpr int Aceptar = BotonesAceptar;
inline constexpr int StopAceptar = IconoStop | BotonesAceptar;
inline constexpr int StopAceptarCancelar = IconoStop | BotonesAceptarCancelar;
inline constexpr int PreguntaAceptarCancelar = IconoPregunta | BotonesAceptarCancelar;
inline constexpr int PreguntaSiNo = IconoPregunta | BotonesSiNo;
inline constexpr int InformacionAceptar = IconoInformacion | BotonesAceptar;
inline constexpr int InformacionAceptarCancelar = IconoInformacion | BotonesAceptarCancelar;
static_assert(StopAceptar == 16 && StopAceptarCancelar == 17 && PreguntaAceptarCancelar == 33 && PreguntaSiNo == 36 &&
              InformacionAceptar == 64 && InformacionAceptarCancelar == 65);
}  // namespace Estilo

namespace Respuesta {
inline constexpr int Aceptar = 1;
inline constexpr int Cancelar = 2;
inline constexpr int Si = 6;
inline constexpr int No = 7;
}  // namespace Respuesta

// Everything the user is asked or told in a modal window.
class Dialogos {
 public:
  virtual ~Dialogos() = default;
  // Title is always the product name. Line breaks in texto are carriage returns.
  virtual int MsgBox(const QString& texto, int estilo) = 0;
  // A question that destroys data: keys typed before it appears, and typing that runs on
  // into it, are not taken as its answer (see DialogosQt).
  virtual int MsgBoxConfirmar(const QString& texto, int estilo) { return MsgBox(texto, estilo); }
  // Returns the typed text, or "" on Cancel.
  virtual QString InputBox(const QString& prompt, const QString& titulo) = 0;
  // Shows one of the program's own windows modally and returns when it has closed.
  virtual void Mostrar(QDialog& dialogo) = 0;
};
