// SPDX-License-Identifier: GPL-3.0-or-later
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
  pantalla_.ActivarMenus(false);
  for (;;) {
    {
      FrmImpBox caja(temarios_, pantalla_.Ventana());
      dialogos_->Mostrar(caja);
    }
    if (temarios_.Temario.isEmpty()) {
      pantalla_.ActivarMenus(true);
      return;
    }
    if (temarios_.Temario.size() > LongMaxNombre) continue;
    bool ok = false;
    ValidarNombre(temarios_.Temario, ok);
    if (ok) break;
  }
  temarios_.Temario += QStringLiteral(".pre");
  pantalla_.EntrarEdicion(true);
}

void Autoria::MenAp_Click() {
  // As for a new syllabus: grey menus behind the chooser and behind a full syllabus's message.
  pantalla_.ActivarMenus(false);
  if (!ElegirTemario(temarios_, *dialogos_, pantalla_.Ventana())) {
    pantalla_.ActivarMenus(true);
    return;
  }
  temarios_.AbrirArchivo(temarios_.Temario, 0);
  if (temarios_.Ranura.NumRegistros() > MaxPreg - 1) {
    dialogos_->MsgBox(temarios_.Temario.toUpper() + QLatin1Char(' ') + Texto(Txt::TemarioLleno), Estilo::StopAceptar);
    pantalla_.ActivarMenus(true);
    temarios_.Ranura.Cerrar();
    return;
  }
  temarios_.Ranura.Cerrar();
  pantalla_.EntrarEdicion(false);
}

void Autoria::CmdGuaPre_Click() {
  temarios_.AbrirArchivo(temarios_.Temario, 0);
  const std::int64_t n = temarios_.Ranura.NumRegistros();
  if (n > MaxPreg - 1) {
    dialogos_->MsgBox(Texto(Txt::TemarioLleno), Estilo::StopAceptar);
    temarios_.Ranura.Cerrar();
    return;
  }
  if (dialogos_->MsgBox(PreguntaGuardar(), Estilo::PreguntaSiNo) != Respuesta::Si) {
    temarios_.Ranura.Cerrar();
    return;
  }
  if (n == MaxPreg - 1) dialogos_->MsgBox(Texto(Txt::UltimaPregunta), Estilo::StopAceptar);

  QString* campos[4] = {&temarios_.Reg.Enunciado, &temarios_.Reg.Correcta, &temarios_.Reg.Falsa1,
                        &temarios_.Reg.Falsa2};
  for (int i = 0; i < 4; ++i) *campos[i] = RegPregunta::Ajustar(pantalla_.TextoCaja(i));

  std::int64_t longitudAntes = -1;
  try {
    longitudAntes = temarios_.Ranura.Longitud();
    temarios_.Ranura.Escribir(n + 1, temarios_.Reg);
    temarios_.Ranura.Cerrar();
  } catch (const ErrorPlataforma&) {
    // A record half written, or written but not synced, would count as saved at the next
    // press and be stored twice. It is undone on the file still open, before the message:
    // whatever is put at that name while the message is shown is not touched.
    temarios_.Ranura.Recortar(longitudAntes);
    dialogos_->MsgBox(Texto(Txt::PreguntaNoGuardada) + QLatin1Char(' ') + Texto(Txt::AccesoInfructuoso),
                      Estilo::StopAceptar);
    temarios_.CerrarTodo();
    return;
  }

  // Focus first: a screen reader told of the box only by its emptied caret would say nothing.
  pantalla_.EnfocarPregunta();
  pantalla_.VaciarCajas();
  if (n == MaxPreg - 1) pantalla_.VolverAlReposo();
}

void Autoria::MenEli_Click() {
  try {
    if (!ElegirTemario(temarios_, *dialogos_, pantalla_.Ventana())) return;
    temarios_.ComprobarArchivo(temarios_.Temario);
    const QString pregunta =
        Texto(Txt::SeguroDeBorrar) + QLatin1Char(' ') + temarios_.Temario.toUpper() + QLatin1Char('?');
    // Keys still being typed for the chooser must not delete the syllabus.
    if (dialogos_->MsgBoxConfirmar(pregunta, Estilo::PreguntaAceptarCancelar) != Respuesta::Aceptar) return;
    const QByteArray ruta = QFile::encodeName(temarios_.Ruta(temarios_.Temario));
    if (::unlink(ruta.constData()) != 0) LanzarDesdeErrno(errno);
  } catch (const ErrorPlataforma&) {
    dialogos_->MsgBox(TextoFalloGeneral(), Estilo::StopAceptar);
    temarios_.CerrarTodo();
  }
}
