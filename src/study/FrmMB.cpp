// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/FrmMB.h"

#include "ui/Accesible.h"

#include <QLabel>
#include <QPushButton>

#include "catalogue/Catalogo.h"
#include "ui/Colores.h"
#include "platform/Recursos.h"
#include "ui/Twips.h"
#include "ui/Ventanas.h"

// Builds a small message window in two steps: the constructor fixes colours, inner size and
// controls, then Form_Load places the window and fills in its texts. The controls must exist
// before Form_Load runs, because it writes to them.
FrmMB::FrmMB(QWidget* principal, qint16 errOAci, qint16 nuPre) : QDialog(principal), ErrOAci(errOAci), NuPre(nuPre) {
  Ventanas::Preparar(this, "FrmMB", Color::Rojo, Color::Blanco);
  Twips::FijarTamanoInterior(this, 4485, 900);
  EtiEA = Ventanas::Etiqueta(this, "EtiEA", Color::Rojo, Color::Blanco, 120, 0, 4335, 255);
  Picture1 = Ventanas::Cuadro(this, "Picture1", Recursos::Imagen(QStringLiteral("icono-32.png")), Color::Rojo, 240, 360,
                              495, 495);
  CmdCC = Ventanas::BotonCerrar(this, "CmdCC", 2160, 480, 1215, 375);
  Form_Load(principal);
}

void FrmMB::Form_Load(QWidget* principal) {
  // A little right of the middle, its bottom edge just below the main window's height.
  if (principal) Twips::Centrar(this, principal, 1.9, 0.988);
  // Only this verdict stands alone. Any other gets the box number after it, so NuPre 2 gives the
  // verdict's text, a space and "2".
  if (ErrOAci == Txt::Correcta) EtiEA->setText(Texto(Txt::Correcta));
  else EtiEA->setText(Texto(ErrOAci) + QLatin1Char(' ') + QString::number(NuPre));
  CmdCC->setText(Texto(Txt::Cancelar));
  // Comes last because it reads back the label's text.
  PonerAccesibleAviso(this, EtiEA->text().simplified(), CmdCC, Picture1, QStringLiteral("Icono de ZORVAL"));
}
