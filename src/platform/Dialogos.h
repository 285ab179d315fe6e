#pragma once
#include <QString>

class QDialog;

// Message box styles and answers, as the program speaks them.
namespace Estilo {
inline constexpr int Aceptar = 0;
inline constexpr int StopAceptar = 16;
inline constexpr int StopAceptarCancelar = 17;
inline constexpr int PreguntaAceptarCancelar = 33;
inline constexpr int PreguntaSiNo = 36;
inline constexpr int InformacionAceptar = 64;
inline constexpr int InformacionAceptarCancelar = 65;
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
