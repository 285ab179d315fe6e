#include "backup/Copia.h"

#include "catalogue/Catalogo.h"
#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/Dialogos.h"
#include "platform/Unidades.h"
#include "store/FrmCuadroLista.h"
#include "store/Temarios.h"

namespace {
// The drive letter as typed, or "" when the user gave up.
QString PreguntarUnidad(Dialogos& dialogos) {
  for (;;) {
    const QString r = dialogos.InputBox(Texto(Txt::LetraDisquetera), QStringLiteral("ZORVAL"));
    if (r.isEmpty()) return {};
    if (r == QLatin1String("a") || r == QLatin1String("A") || r == QLatin1String("b") || r == QLatin1String("B"))
      return r;
  }
}

bool PedirDisquete(Dialogos& dialogos) {
  return dialogos.MsgBox(Texto(Txt::IntroduzcaDisquete), Estilo::InformacionAceptarCancelar) == Respuesta::Aceptar;
}

// The one handler of both commands; true when the command goes on with its next step.
bool TratarError(Temarios& mod, Dialogos& dialogos, const ErrorPlataforma& e, const QString& nombre) {
  mod.CerrarTodo();
  switch (e.Numero()) {
    case Err::DiscoLleno:
      dialogos.MsgBox(Texto(Txt::DiscoLleno), Estilo::StopAceptar);
      return true;
    case Err::DispositivoNoDisponible:
      dialogos.MsgBox(Texto(Txt::SinDisquetera), Estilo::StopAceptar);
      return false;
    case Err::ArchivoNoEncontrado:
      dialogos.MsgBox(Texto(Txt::FaltaArchivo) + Carpeta::Visible(nombre), Estilo::StopAceptarCancelar);
      return false;
    default:
      dialogos.MsgBox(TextoFalloGeneral(), Estilo::StopAceptar);
      return false;
  }
}

// Names the syllabus that was not copied and why; the backup goes on.
void Avisar(Temarios& mod, Dialogos& dialogos, const TemarioNoCopiado& e, const QString& nombre) {
  mod.CerrarTodo();
  const QString visible = Carpeta::Visible(nombre);
  if (e.Cual() == TemarioNoCopiado::Motivo::NombreOcupado)
    dialogos.MsgBox(QStringLiteral("No se ha copiado %1: en esta unidad su nombre es el de %2, ya copiado.")
                   .arg(visible, Carpeta::Visible(e.Anterior())),
               Estilo::StopAceptar);
  else
    dialogos.MsgBox(Texto(Txt::AccesoInfructuoso) + QStringLiteral("  ") + visible, Estilo::StopAceptar);
}

// copiados: what this backup put on the drive so far; a copy made is added.
bool CopiarTemario(Temarios& mod, Dialogos& dialogos, Unidades& unidades, const QString& letra, const QString& nombre,
                   QStringList& copiados) {
  try {
    unidades.Copiar(mod.Ruta(nombre), letra, nombre, copiados);
    copiados << nombre;
    return true;
  } catch (const TemarioNoCopiado& e) {
    Avisar(mod, dialogos, e, nombre);
    return true;
  } catch (const ErrorPlataforma& e) {
    return TratarError(mod, dialogos, e, nombre);
  }
}
}  // namespace

void Copia::MenCopTot_Click() {
  // Taken before any question; files that appear later are not copied. Names this system
  // cannot spell are copied too, under their own bytes.
  const QStringList nombres = Carpeta::EnumerarTodos(mod_.RutaApl, QStringLiteral(".pre"));
  if (nombres.isEmpty()) {
    dialogos_->MsgBox(Texto(Txt::SinTemarios), Estilo::StopAceptarCancelar);
    return;
  }
  const QString letra = PreguntarUnidad(*dialogos_);
  if (letra.isEmpty() || !PedirDisquete(*dialogos_)) return;
  QStringList copiados;
  for (const QString& nombre : nombres)
    if (!CopiarTemario(mod_, *dialogos_, *unidades_, letra, nombre, copiados)) return;
}

void Copia::MenCopPar_Click() {
  if (!ElegirTemario(mod_, *dialogos_, principal_)) return;
  mod_.ComprobarArchivo(mod_.Temario);
  const QString letra = PreguntarUnidad(*dialogos_);
  if (letra.isEmpty() || !PedirDisquete(*dialogos_)) return;
  QStringList copiados;
  CopiarTemario(mod_, *dialogos_, *unidades_, letra, mod_.Temario, copiados);
}
