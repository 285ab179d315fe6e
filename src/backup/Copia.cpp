#include "backup/Copia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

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

// What became of one syllabus.
enum class Resultado { Copiado, NoCopiado, Fin };

Resultado CopiarTemario(Temarios& mod, Dialogos& dialogos, Unidades& unidades, std::unique_ptr<DestinoCopia>& destino,
                        const QString& letra, const QStringList& temarios, const QString& nombre) {
  try {
    // The drive is found and read at the first copy, so that a missing one is told there.
    if (!destino) destino = unidades.Abrir(letra, temarios);
    // The name was just listed: no look-up in other letter cases.
    destino->Copiar(mod.RutaApl + nombre, nombre);
    return Resultado::Copiado;
  } catch (const TemarioNoCopiado& e) {
    Avisar(mod, dialogos, e, nombre);
    return Resultado::NoCopiado;
  } catch (const ErrorPlataforma& e) {
    return TratarError(mod, dialogos, e, nombre) ? Resultado::NoCopiado : Resultado::Fin;
  }
}

// After a full backup that went on past syllabi it could not copy: all of them in one message.
void NombrarNoCopiados(Dialogos& dialogos, const QStringList& faltan) {
  if (faltan.isEmpty()) return;
  QString texto = faltan.size() == 1 ? QStringLiteral("No se ha copiado este temario:")
                                     : QStringLiteral("No se han copiado estos %1 temarios:").arg(faltan.size());
  for (const QString& n : faltan) texto += QLatin1Char('\r') + Carpeta::Visible(n);
  dialogos.MsgBox(texto, Estilo::StopAceptar);
}
}  // namespace

void Copia::MenCopTot_Click() {
  // Taken before any question; files that appear later are not copied. Names this system
  // cannot spell are copied too, under their own bytes.
  const QStringList nombres = Carpeta::EnumerarTodos(temarios_.RutaApl, QStringLiteral(".pre"));
  if (nombres.isEmpty()) {
    dialogos_->MsgBox(Texto(Txt::SinTemarios), Estilo::StopAceptarCancelar);
    return;
  }
  const QString letra = PreguntarUnidad(*dialogos_);
  if (letra.isEmpty() || !PedirDisquete(*dialogos_)) return;
  // A long backup shows how far it is and keeps the window painted; no input reaches it.
  QProgressDialog progreso(QStringLiteral("Copiando los temarios en la unidad %1:").arg(letra), QString(), 0,
                           static_cast<int>(nombres.size()), principal_);
  progreso.setWindowTitle(QStringLiteral("ZORVAL"));
  progreso.setWindowModality(Qt::WindowModal);
  progreso.setMinimumDuration(1000);
  progreso.setValue(0);
  // Events are handled some 30 times a second: the window answers at once, and a backup of
  // thousands of small files does not spend its time painting.
  QElapsedTimer desdeAvance;
  desdeAvance.start();
  std::unique_ptr<DestinoCopia> destino;
  QStringList faltan;
  for (qsizetype i = 0; i < nombres.size(); ++i) {
    const Resultado r = CopiarTemario(temarios_, *dialogos_, *unidades_, destino, letra, nombres, nombres[i]);
    if (r == Resultado::Fin) return;
    if (r == Resultado::NoCopiado) faltan << nombres[i];
    if (desdeAvance.elapsed() >= 30 || i + 1 == nombres.size()) {
      progreso.setValue(static_cast<int>(i + 1));  // once shown, it handles the events itself
      if (!progreso.isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      desdeAvance.restart();
    }
  }
  NombrarNoCopiados(*dialogos_, faltan);
}

void Copia::MenCopPar_Click() {
  if (!ElegirTemario(temarios_, *dialogos_, principal_)) return;
  temarios_.ComprobarArchivo(temarios_.Temario);
  const QString letra = PreguntarUnidad(*dialogos_);
  if (letra.isEmpty() || !PedirDisquete(*dialogos_)) return;
  std::unique_ptr<DestinoCopia> destino;
  CopiarTemario(temarios_, *dialogos_, *unidades_, destino, letra,
                Carpeta::EnumerarTodos(temarios_.RutaApl, QStringLiteral(".pre")), temarios_.Temario);
}
