#include "store/Autoria.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include <QFile>

#include "catalogue/Catalogo.h"
#include "formato/Errores.h"
#include "formato/NombreTemario.h"
#include "store/FrmCuadroLista.h"
#include "store/FrmImpBox.h"
#include "store/Temarios.h"
#include "ui/PantallaPrincipal.h"

namespace {
constexpr int LongMaxNombre = 40;

QString PreguntaGuardar() { return QStringLiteral("¿") + Texto(Txt::GuardarPregunta) + QStringLiteral("?"); }

}  // namespace

void Autoria::ValidarNombre(const QString& nombre, bool& ok) { ok = NombreTemario::CaracteresValidos(nombre); }

void Autoria::MenCT_Click() {
  // The menus go grey before the name box opens, and the rest of the idle look stays until the
  // editing starts: the user sees this step.
  frm_.ActivarMenus(false);
  for (;;) {
    {
      FrmImpBox caja(mod_, frm_.Ventana());
      dialogos_->Mostrar(caja);
    }
    if (mod_.Temario.isEmpty()) {
      frm_.ActivarMenus(true);
      return;
    }
    if (mod_.Temario.size() > LongMaxNombre) continue;
    bool ok = false;
    ValidarNombre(mod_.Temario, ok);
    if (ok) break;
  }
  mod_.Temario += QStringLiteral(".pre");
  frm_.EntrarEdicion(true);
}

void Autoria::MenAp_Click() {
  // As for a new syllabus: grey menus behind the chooser and behind a full syllabus's message.
  frm_.ActivarMenus(false);
  if (!ElegirTemario(mod_, *dialogos_, frm_.Ventana())) {
    frm_.ActivarMenus(true);
    return;
  }
  mod_.AbrirArchivo(mod_.Temario, 0);
  if (mod_.Ranura.NumRegistros() > MaxPreg - 1) {
    dialogos_->MsgBox(mod_.Temario.toUpper() + QLatin1Char(' ') + Texto(Txt::TemarioLleno), Estilo::StopAceptar);
    frm_.ActivarMenus(true);
    mod_.Ranura.Cerrar();
    return;
  }
  mod_.Ranura.Cerrar();
  frm_.EntrarEdicion(false);
}

void Autoria::CmdGuaPre_Click() {
  mod_.AbrirArchivo(mod_.Temario, 0);
  const std::int64_t n = mod_.Ranura.NumRegistros();
  if (n > MaxPreg - 1) {
    dialogos_->MsgBox(Texto(Txt::TemarioLleno), Estilo::StopAceptar);
    mod_.Ranura.Cerrar();
    return;
  }
  if (dialogos_->MsgBox(PreguntaGuardar(), Estilo::PreguntaSiNo) != Respuesta::Si) {
    mod_.Ranura.Cerrar();
    return;
  }
  if (n == MaxPreg - 1) dialogos_->MsgBox(Texto(Txt::UltimaPregunta), Estilo::StopAceptar);

  QString* campos[4] = {&mod_.Reg.Enunciado, &mod_.Reg.Correcta, &mod_.Reg.Falsa1, &mod_.Reg.Falsa2};
  for (int i = 0; i < 4; ++i) *campos[i] = RegPregunta::Ajustar(frm_.TextoCaja(i));

  std::int64_t longitudAntes = -1;
  try {
    longitudAntes = mod_.Ranura.Longitud();
    mod_.Ranura.Escribir(n + 1, mod_.Reg);
    mod_.Ranura.Cerrar();
  } catch (const ErrorPlataforma&) {
    // A record half written, or written but not synced, would count as saved at the next
    // press and be stored twice. It is undone on the file still open, before the message:
    // whatever is put at that name while the message is shown is not touched.
    mod_.Ranura.Recortar(longitudAntes);
    dialogos_->MsgBox(Texto(Txt::PreguntaNoGuardada) + QLatin1Char(' ') + Texto(Txt::AccesoInfructuoso),
                      Estilo::StopAceptar);
    mod_.CerrarTodo();
    return;
  }

  // Focus first: a screen reader told of the box only by its emptied caret would say nothing.
  frm_.EnfocarPregunta();
  frm_.VaciarCajas();
  if (n == MaxPreg - 1) frm_.VolverAlReposo();
}

void Autoria::MenEli_Click() {
  try {
    if (!ElegirTemario(mod_, *dialogos_, frm_.Ventana())) return;
    mod_.ComprobarArchivo(mod_.Temario);
    const QString pregunta = Texto(Txt::SeguroDeBorrar) + QLatin1Char(' ') + mod_.Temario.toUpper() + QLatin1Char('?');
    // Keys still being typed for the chooser must not delete the syllabus.
    if (dialogos_->MsgBoxConfirmar(pregunta, Estilo::PreguntaAceptarCancelar) != Respuesta::Aceptar)
      return;
    const QByteArray ruta = QFile::encodeName(mod_.Ruta(mod_.Temario));
    if (::unlink(ruta.constData()) != 0) LanzarDesdeErrno(errno);
  } catch (const ErrorPlataforma&) {
    dialogos_->MsgBox(TextoFalloGeneral(), Estilo::StopAceptar);
    mod_.CerrarTodo();
  }
}
