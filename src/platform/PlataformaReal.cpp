/*
 * Puts the real parts of the platform together. The dialogs come first, because choosing the
 * working folder and the help viewer both use them; that folder then serves the help viewer and
 * the instance lock.
 */
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/CarpetaUsuario.h"
#include "platform/DialogosQt.h"
#include "platform/ImpresoraQt.h"
#include "platform/Instancia.h"
#include "platform/Plataforma.h"
#include "platform/SonidoQt.h"
#include "platform/UnidadesSistema.h"
#include "platform/VisorAyudaProceso.h"

std::unique_ptr<Plataforma> CrearPlataformaReal() {
  auto p = std::make_unique<Plataforma>();
  p->dialogos = std::make_unique<DialogosQt>();
  p->sonido = std::make_unique<SonidoQt>();
  p->impresora = std::make_unique<ImpresoraQt>();
  p->unidades = std::make_unique<UnidadesSistema>();
  p->carpetaPrograma = QCoreApplication::applicationDirPath();
  p->carpetaPrograma = CarpetaUsuario::CarpetaDeTrabajo(p->carpetaPrograma, *p->dialogos);
  p->ayuda = std::make_unique<VisorAyudaProceso>(p->carpetaPrograma, *p->dialogos);
  auto instancia = std::make_shared<Instancia>(p->carpetaPrograma);
  p->hayOtraCopia = [instancia] { return !instancia->Adquirir(); };
  // The lock is shared by both functions. _Exit runs no destructors or exit handlers, so the lock
  // is released and the streams flushed by hand.
  p->terminar = [instancia, estado = &p->estadoSalida]() {
    // Every saved record is already synced; nothing is pending.
    instancia->Soltar();
    std::fflush(nullptr);
    std::_Exit(*estado);
  };
  return p;
}
