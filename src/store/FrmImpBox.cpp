// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FrmImpBox.h"

#include "ui/Accesible.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/Catalogo.h"
#include "ui/MarcoDeDialogo.h"
#include "ui/Twips.h"
#include "store/Temarios.h"

namespace {
// The label's box is sized for a small dialog font; a larger default font would cut its
// last line, so the font shrinks until the whole text fits.
void AjustarLetra(QLabel* etiqueta) {
  QFont f = etiqueta->font();
  const QRect caja = etiqueta->contentsRect();
  for (double puntos = f.pointSizeF(); puntos >= 6.0; puntos -= 0.5) {
    f.setPointSizeF(puntos);
    const QRect ocupa =
        QFontMetrics(f).boundingRect(caja, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, etiqueta->text());
    if (ocupa.height() <= caja.height() && ocupa.width() <= caja.width()) break;
  }
  etiqueta->setFont(f);
}
}  // namespace

FrmImpBox::FrmImpBox(Temarios& temarios, QWidget* principal)
    : QDialog(principal), temarios_(temarios), principal_(principal) {
  MarcoDeDialogo(this);
  setObjectName(QStringLiteral("FrmImpBox"));
  Twips::FijarTamanoInterior(this, 3945, 2310);

  Etiq = new QLabel(this);
  Etiq->setObjectName(QStringLiteral("Etiq"));
  Etiq->setWordWrap(true);
  Etiq->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Twips::FijarGeometria(Etiq, 120, 120, 3735, 495);

  CuaT = new QLineEdit(this);
  CuaT->setObjectName(QStringLiteral("CuaT"));
  CuaT->setMaxLength(40);
  Twips::FijarGeometria(CuaT, 120, 720, 3735, 495);

  CmdAcep = new QPushButton(this);
  CmdAcep->setObjectName(QStringLiteral("CmdAcep"));
  CmdAcep->setDefault(true);
  Twips::FijarGeometria(CmdAcep, 480, 1560, 1215, 495);

  CmdCanc = new QPushButton(this);
  CmdCanc->setObjectName(QStringLiteral("CmdCanc"));
  Twips::FijarGeometria(CmdCanc, 2280, 1560, 1215, 495);

  Etiq->setFocusPolicy(Qt::NoFocus);
  setTabOrder(CuaT, CmdAcep);
  setTabOrder(CmdAcep, CmdCanc);
  CuaT->setFocus();

  Form_Load();

  connect(CmdAcep, &QPushButton::clicked, this, &FrmImpBox::CmdAcep_Click);
  connect(CmdCanc, &QPushButton::clicked, this, &FrmImpBox::CmdCanc_Click);
}

void FrmImpBox::Form_Load() {
  Etiq->setText(Texto(Txt::NombreTemario));
  AjustarLetra(Etiq);
  if (principal_) Twips::Centrar(this, principal_);
  CmdAcep->setText(Texto(Txt::Aceptar));
  CmdCanc->setText(Texto(Txt::Cancelar));
  PonerAccesible(CuaT, QStringLiteral("Nombre del temario"), Etiq->text().simplified());
}

void FrmImpBox::CmdAcep_Click() {
  temarios_.Temario = CuaT->text();
  accept();
}

void FrmImpBox::CmdCanc_Click() {
  temarios_.Temario.clear();
  reject();
}

// Esc is the cancel button's key; QDialog's own Esc would close without touching Temario,
// which is what only the title bar's close box does.
void FrmImpBox::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Cancel)) {
    CmdCanc->click();
    return;
  }
  QDialog::keyPressEvent(e);
}
