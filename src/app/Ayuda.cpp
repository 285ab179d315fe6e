// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Ayuda.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "Version.h"
#include "app/ContextosAyuda.h"
#include "catalogue/Catalogo.h"
#include "platform/Dialogos.h"
#include "platform/VisorAyuda.h"
#include "store/Temarios.h"

namespace {
const char* const kContexto = "ContextoAyuda";

int ContextoDe(const QObject* o) { return o ? o->property(kContexto).toInt() : 0; }

// The number of a highlighted menu command, else of the open menu itself.
int ContextoDeMenu(const QMenu* menu) {
  const int n = ContextoDe(menu->activeAction());
  return n > 0 ? n : ContextoDe(menu);
}

// While CmdHlp carries the number, an F1 on it opens that topic; the key is handled before
// this returns, and CmdHlp goes back to its number at rest whatever happens meanwhile.
void F1ConNumero(QPushButton* cmdHlp, int contexto) {
  struct Restaurar {
    QPushButton* boton;
    ~Restaurar() { boton->setProperty(kContexto, Contexto::Contenido); }
  } restaurar{cmdHlp};
  cmdHlp->setProperty(kContexto, contexto);
  QKeyEvent pulsacion(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(cmdHlp, &pulsacion);
}
}  // namespace

// The commands of the help menu (MenHlp, a row of FrmPr::Ordenes). Contents, search and version
// carry the menu's own topic.
const std::vector<Orden<Ayuda>>& Ayuda::Ordenes() {
  using O = Orden<Ayuda>;
  // One row a line, however long.
  // clang-format off
  static const std::vector<O> tabla = {
      O::DeComando("MenCon", "MenHlp", Txt::MenuContenido, Contexto::MenuAyuda, [](Ayuda& a) { a.MenCon_Click(); }),
      O::DeComando("MenBus", "MenHlp", Txt::MenuBuscar, Contexto::MenuAyuda, [](Ayuda& a) { a.MenBus_Click(); }),
      O::DeSeparador("rm", "MenHlp"),
      O::DeComando("MenVer", "MenHlp", Txt::MenuVersion, Contexto::MenuAyuda, [](Ayuda& a) { a.MenVer_Click(); }),
      O::DeSeparador("ef", "MenHlp"),
      O::DeComando("MenSob", "MenHlp", Txt::MenuAcercaDe, Contexto::Acerca, [](Ayuda& a) { a.MenSob_Click(); }),
  };
  // clang-format on
  return tabla;
}

void Ayuda::MenCon_Click() { visor_->AbrirContenido(temarios_.RutaApl + QStringLiteral("zorval.hlp")); }

void Ayuda::MenBus_Click() { visor_->AbrirBusqueda(temarios_.RutaApl + QStringLiteral("zorval.hlp"), QString()); }

void Ayuda::MenVer_Click() { F1ConNumero(&cmdHlp_, Contexto::Version); }

// The topic CmdHlp opens when clicked: the page of what the window is doing.
void Ayuda::ModoCambiado(Modo modo) {
  switch (modo) {
    case Modo::Reposo: contextoBoton_ = Contexto::Reposo; break;
    case Modo::Preguntas: contextoBoton_ = Contexto::Responder; break;
    case Modo::Edicion: contextoBoton_ = Contexto::Escribir; break;
  }
}

void Ayuda::CmdHlp_Click() { F1ConNumero(&cmdHlp_, contextoBoton_); }

void Ayuda::MenSob_Click() {
  const QString cr(QLatin1Char('\r'));
  const QString texto = QStringLiteral(ZORVAL_PRODUCTO) + QLatin1Char(' ') + Texto(Txt::VersionBeta) +
                        QLatin1Char(' ') + QString::number(ZORVAL_VERSION_MAYOR) + QLatin1Char('.') +
                        QString::number(ZORVAL_VERSION_MENOR) + QLatin1Char(' ') + Texto(Txt::Reducida) + cr +
                        QStringLiteral(ZORVAL_COMENTARIOS) + cr + cr + QStringLiteral(ZORVAL_COPYRIGHT) + cr + cr;
  dialogos_->MsgBox(texto, Estilo::InformacionAceptar);
}

// Only the main window and its menus carry numbers. The other windows are modal and carry
// none: F1 there does nothing (a viewer opened under a modal window could not be used).
bool Ayuda::F1(QWidget* destino) {
  if (!destino) return false;
  int contexto = 0;
  if (const auto* menu = qobject_cast<QMenu*>(destino)) {
    contexto = ContextoDeMenu(menu);
  } else if (const auto* barra = qobject_cast<QMenuBar*>(destino); barra && barra->activeAction()) {
    contexto = ContextoDe(barra->activeAction());
  } else if (destino->window() == &ventana_) {
    // A control without a number passes the request to its window.
    for (const QWidget* w = destino; w && !contexto; w = w->isWindow() ? nullptr : w->parentWidget())
      contexto = ContextoDe(w);
  }
  if (contexto <= 0) return false;
  // An open menu would keep the mouse and keys to itself, away from the help window.
  if (qobject_cast<QMenu*>(destino))
    while (QWidget* emergente = QApplication::activePopupWidget()) emergente->close();
  visor_->AbrirTema(archivoAyuda_, contexto);
  return true;
}
