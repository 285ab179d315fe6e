// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/FrmStp.h"

#include "ui/Accesible.h"

#include <QLabel>
#include <QPushButton>

#include "catalogue/Catalogo.h"
#include "ui/Colores.h"
#include "platform/Recursos.h"
#include "ui/Twips.h"
#include "ui/Ventanas.h"

// Builds a fixed-size notice with a picture, one line of text and a close button, then lets
// Form_Load place it and set its texts. Form_Load uses the controls, so it has to be called after
// they are created.
FrmStp::FrmStp(QWidget* principal) : QDialog(principal) {
  Ventanas::Preparar(this, "FrmStp", Color::Marron, Color::Blanco);
  Twips::FijarTamanoInterior(this, 5850, 2745);
  CuaStp = Ventanas::Cuadro(this, "CuaStp", Recursos::Imagen(QStringLiteral("prohibido.png")), Color::VerdeOscuro, 120,
                            120, 2655, 2415);
  Etique = Ventanas::Etiqueta(this, "Etique", Color::Marron, Color::Blanco, 3000, 1200, 2655, 375);
  CmdCel = Ventanas::BotonCerrar(this, "CmdCel", 3720, 2040, 1335, 495);
  Form_Load(principal);
}

void FrmStp::Form_Load(QWidget* principal) {
  // With no parent there is nothing to centre on, and the position is left alone.
  if (principal) Twips::Centrar(this, principal);
  CmdCel->setText(Texto(Txt::Cancelar));
  Etique->setText(Texto(Txt::FinPreguntas));
  // Reads the label, so the text must be set before this call.
  PonerAccesibleAviso(this, Etique->text().simplified(), CmdCel, CuaStp, QStringLiteral("Señal de prohibido el paso"));
}
