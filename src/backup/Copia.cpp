// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/Copia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <atomic>
#include <exception>
#include <memory>

#include "catalogue/Catalogo.h"
#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/Dialogos.h"
#include "platform/TrabajoFuera.h"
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
    case Err::DiscoLleno: dialogos.MsgBox(Texto(Txt::DiscoLleno), Estilo::StopAceptar); return true;
    case Err::DispositivoNoDisponible: dialogos.MsgBox(Texto(Txt::SinDisquetera), Estilo::StopAceptar); return false;
    case Err::ArchivoNoEncontrado:
      dialogos.MsgBox(Texto(Txt::FaltaArchivo) + Carpeta::Visible(nombre), Estilo::StopAceptarCancelar);
      return false;
    default: dialogos.MsgBox(TextoFalloGeneral(), Estilo::StopAceptar); return false;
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
  else dialogos.MsgBox(Texto(Txt::AccesoInfructuoso) + QStringLiteral("  ") + visible, Estilo::StopAceptar);
}

// The file work of one backup, done off the window's thread (TrabajoFuera): everything that
// work touches is here, shared, so that a call stuck on the drive may come back after the
// command has ended and find its own state. It copies from siguiente on until a syllabus fails
// or all are done.
struct TrabajoDeCopia {
  TrabajoDeCopia(Unidades& u, QString l, QString ruta, QStringList t, QStringList n)
      : unidades(&u), letra(std::move(l)), rutaApl(std::move(ruta)), temarios(std::move(t)), nombres(std::move(n)) {}

  void Seguir() {
    fallido = -1;
    error = nullptr;
    for (; siguiente < nombres.size() && !abandonado; ++siguiente) {
      try {
        // The drive is found and read at the first copy, so that a missing one is told there.
        if (!destino) destino = unidades->Abrir(letra, temarios);
        TrabajoFuera::Latido();
        if (abandonado) return;
        // The name was just listed: no look-up in other letter cases.
        destino->Copiar(rutaApl + nombres[siguiente], nombres[siguiente]);
      } catch (...) {
        error = std::current_exception();
        fallido = siguiente++;
        hechos = static_cast<int>(siguiente);
        return;
      }
      hechos = static_cast<int>(siguiente + 1);
      TrabajoFuera::Latido();
    }
    try {
      if (destino && !abandonado) destino->Asentar();
    } catch (...) {
      error = std::current_exception();
      fallido = -1;
    }
  }

  Unidades* unidades;  // reached only from Seguir, while the command waits for it
  const QString letra, rutaApl;
  const QStringList temarios, nombres;
  std::unique_ptr<DestinoCopia> destino;
  qsizetype siguiente = 0, fallido = -1;
  std::exception_ptr error;
  std::atomic<int> hechos{0};
  std::atomic<bool> abandonado{false};
};

// What became of a syllabus that failed.
enum class Resultado { NoCopiado, Fin };

Resultado Tratar(Temarios& mod, Dialogos& dialogos, const std::exception_ptr& error, const QString& nombre) {
  try {
    std::rethrow_exception(error);
  } catch (const TemarioNoCopiado& e) {
    Avisar(mod, dialogos, e, nombre);
    return Resultado::NoCopiado;
  } catch (const ErrorPlataforma& e) {
    return TratarError(mod, dialogos, e, nombre) ? Resultado::NoCopiado : Resultado::Fin;
  }
}

// Runs the backup's file work while the window waits as on a box (mientras keeps it painted);
// each failure is told as it comes, and the copying goes on where the handler says. The
// names left out, or false when the command ended.
bool Copiar(Temarios& mod, Dialogos& dialogos, const std::shared_ptr<TrabajoDeCopia>& trabajo,
            const std::function<void()>& mientras, QStringList& faltan) {
  const int plazo = TrabajoFuera::PlazoMs();
  for (;;) {
    if (TrabajoFuera::Hacer([trabajo] { trabajo->Seguir(); }, mientras, plazo) == TrabajoFuera::Fin::Atascado) {
      // A drive that does not answer is not available; its call is left to the system.
      trabajo->abandonado = true;
      TratarError(mod, dialogos, ErrorPlataforma(Err::DispositivoNoDisponible), QString());
      return false;
    }
    if (!trabajo->error) return true;
    // A failure of the last step, making the copies durable, is no one syllabus's.
    const QString nombre = trabajo->fallido >= 0 ? trabajo->nombres[trabajo->fallido] : QString();
    if (Tratar(mod, dialogos, trabajo->error, nombre) == Resultado::Fin) return false;
    if (nombre.isEmpty()) return true;
    faltan << nombre;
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

// How far a long backup is, in a window that shows after a second of copying and keeps the main
// window painted meanwhile; no input reaches the main window. The time a box of the backup
// waits for the user is not copying: the window is hidden then, and never covers the box.
class Avance {
 public:
  Avance(QWidget* principal, QString letra, int total)
      : principal_(principal), letra_(std::move(letra)), total_(total) {
    copiando_.start();
    desdePaso_.start();
  }

  // After each syllabus. Events are handled some 30 times a second: the window answers at
  // once, and a backup of thousands of small files does not spend its time painting.
  void Paso(int hechos) {
    if (desdePaso_.elapsed() < 30 && hechos < total_) return;
    desdePaso_.restart();
    if (barra_) barra_->setValue(hechos);
    if (mostrado_ && !dialogo_->isVisible()) cerrado_ = true;  // the user closed it: it stays closed
    if (!mostrado_ && !cerrado_ && Copiando() >= 1000) {
      QProgressDialog& d = Dialogo();
      d.resize(d.size().expandedTo(d.sizeHint()));
      barra_->setValue(hechos);
      d.show();
      mostrado_ = true;
    }
    QCoreApplication::processEvents(Visible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }

  // While a box is open.
  void Pausar() {
    if (copiando_.isValid()) acumulado_ += copiando_.elapsed();
    copiando_.invalidate();
    if (Visible()) dialogo_->hide();
    mostrado_ = false;
  }
  void Seguir() {
    copiando_.start();
    desdePaso_.restart();
  }

 private:
  qint64 Copiando() const { return acumulado_ + (copiando_.isValid() ? copiando_.elapsed() : 0); }
  bool Visible() const { return dialogo_ && dialogo_->isVisible(); }
  // Made when it first shows: a short backup makes no window at all.
  QProgressDialog& Dialogo() {
    if (dialogo_) return *dialogo_;
    dialogo_ = std::make_unique<QProgressDialog>(QStringLiteral("Copiando los temarios en la unidad %1:").arg(letra_),
                                                 QString(), 0, total_, principal_);
    dialogo_->setWindowTitle(QStringLiteral("ZORVAL"));
    dialogo_->setWindowModality(Qt::WindowModal);
    barra_ = new QProgressBar;
    barra_->setRange(0, total_);
    dialogo_->setBar(barra_);
    // Its own timer would show it whenever events are handled, a box's included.
    dialogo_->reset();
    return *dialogo_;
  }

  QWidget* principal_;
  const QString letra_;
  const int total_;
  std::unique_ptr<QProgressDialog> dialogo_;
  QProgressBar* barra_ = nullptr;  // the dialog's
  QElapsedTimer copiando_, desdePaso_;
  qint64 acumulado_ = 0;
  bool mostrado_ = false, cerrado_ = false;
};

// The boxes of a backup under way: each pauses its progress window.
class DialogosEnCopia : public Dialogos {
 public:
  DialogosEnCopia(Dialogos& dentro, Avance& avance) : dentro_(dentro), avance_(avance) {}
  int MsgBox(const QString& t, int e) override {
    return EnPausa([&] { return dentro_.MsgBox(t, e); });
  }
  int MsgBoxConfirmar(const QString& t, int e) override {
    return EnPausa([&] { return dentro_.MsgBoxConfirmar(t, e); });
  }
  QString InputBox(const QString& p, const QString& t) override {
    return EnPausa([&] { return dentro_.InputBox(p, t); });
  }
  void Mostrar(QDialog& d) override {
    EnPausa([&] {
      dentro_.Mostrar(d);
      return 0;
    });
  }

 private:
  template <class F>
  auto EnPausa(F f) -> decltype(f()) {
    avance_.Pausar();
    struct Reanudar {
      Avance& a;
      ~Reanudar() { a.Seguir(); }
    } reanudar{avance_};
    return f();
  }
  Dialogos& dentro_;
  Avance& avance_;
};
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
  Avance avance(principal_, letra, static_cast<int>(nombres.size()));
  DialogosEnCopia dialogos(*dialogos_, avance);
  auto trabajo = std::make_shared<TrabajoDeCopia>(*unidades_, letra, temarios_.RutaApl, nombres, nombres);
  QStringList faltan;
  if (!Copiar(
          temarios_, dialogos, trabajo, [&] { avance.Paso(trabajo->hechos); }, faltan))
    return;
  avance.Paso(static_cast<int>(nombres.size()));
  NombrarNoCopiados(dialogos, faltan);
}

void Copia::MenCopPar_Click() {
  if (!ElegirTemario(temarios_, *dialogos_, principal_)) return;
  temarios_.ComprobarArchivo(temarios_.Temario);
  const QString letra = PreguntarUnidad(*dialogos_);
  if (letra.isEmpty() || !PedirDisquete(*dialogos_)) return;
  auto trabajo = std::make_shared<TrabajoDeCopia>(*unidades_, letra, temarios_.RutaApl,
                                                  Carpeta::EnumerarTodos(temarios_.RutaApl, QStringLiteral(".pre")),
                                                  QStringList{temarios_.Temario});
  QStringList faltan;
  // The window waits painted, taking no input, as it does before a long backup's progress shows.
  Copiar(
      temarios_, *dialogos_, trabajo, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
      faltan);
}
