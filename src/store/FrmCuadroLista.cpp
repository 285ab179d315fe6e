// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FrmCuadroLista.h"

#include "ui/Accesible.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "catalogue/Catalogo.h"
#include "formato/Carpeta.h"
#include "ui/Colores.h"
#include "ui/MarcoDeDialogo.h"
#include "ui/Twips.h"
#include "store/Temarios.h"

// Lists the syllabi of the program folder and turns the first selection into the result.
// ElegirTemario empties Temario, shows a fresh dialog and reads Temario back; a selection by mouse
// or key reaches CuadList_Click, which stores the name and accepts. Because selecting closes the
// dialog, the list keeps the current entry and the selection apart: focus chooses nothing, and
// Ctrl moves only the current entry.
void ListaArchivos::focusInEvent(QFocusEvent* e) {
  // Keep "no entry current" so that only the user's own click or key chooses.
  QAbstractScrollArea::focusInEvent(e);
  // The call above bypasses QAbstractItemView's own focus handler, so the repaint has to be
  // requested here.
  viewport()->update();
}

void ListaArchivos::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) {
    // Selecting emits itemSelectionChanged, which ends in CuadList_Click. With no current entry
    // Space does nothing, yet the key is still consumed.
    if (currentItem()) currentItem()->setSelected(true);
    e->accept();
    return;
  }
  if (e->modifiers() & Qt::ControlModifier) {
    static const std::pair<int, CursorAction> movimientos[] = {
        {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},        {Qt::Key_Left, MoveLeft},
        {Qt::Key_Right, MoveRight},   {Qt::Key_Home, MoveHome},        {Qt::Key_End, MoveEnd},
        {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown}};
    for (const auto& [tecla, accion] : movimientos) {
      if (e->key() != tecla) continue;
      // NoUpdate below leaves the selection alone, so no selection signal fires and the dialog
      // stays open while the user browses.
      const QModelIndex nuevo = moveCursor(accion, e->modifiers());
      // The view tells a screen reader about the new current entry (an accessibility focus event).
      if (nuevo.isValid()) selectionModel()->setCurrentIndex(nuevo, QItemSelectionModel::NoUpdate);
      scrollTo(currentIndex());
      viewport()->update();
      e->accept();
      return;
    }
  }
  QListWidget::keyPressEvent(e);
}

QModelIndex ListaArchivos::moveCursor(CursorAction accion, Qt::KeyboardModifiers mods) {
  // With nothing current, forward moves start at the first row and backward ones at the last:
  // among 5 entries, Down gives row 0 and Up row 4. An empty list falls through to Qt.
  if (!currentIndex().isValid() && count() > 0) {
    if (accion == MoveDown || accion == MoveRight || accion == MoveNext || accion == MoveHome || accion == MovePageDown)
      return model()->index(0, 0);
    if (accion == MoveUp || accion == MoveLeft || accion == MovePrevious || accion == MoveEnd || accion == MovePageUp)
      return model()->index(count() - 1, 0);
  }
  return QListWidget::moveCursor(accion, mods);
}

FrmCuadroLista::FrmCuadroLista(Temarios& temarios, QWidget* principal)
    : QDialog(principal), temarios_(temarios), principal_(principal) {
  MarcoDeDialogo(this);
  setObjectName(QStringLiteral("FrmCuadroLista"));
  PonerColores(this, Color::Verde, Color::Negro);
  Twips::FijarTamanoInterior(this, 5730, 4065);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  PonerColores(Label1, Color::Verde, Color::Negro);
  Twips::FijarGeometria(Label1, 360, 240, 1695, 255);

  CuadList = new ListaArchivos(this);
  CuadList->setObjectName(QStringLiteral("CuadList"));
  CuadList->setSelectionMode(QAbstractItemView::SingleSelection);
  Twips::FijarGeometria(CuadList, 360, 480, 4935, 2400);

  CmdCl = new QPushButton(this);
  CmdCl->setObjectName(QStringLiteral("CmdCl"));
  Twips::FijarGeometria(CmdCl, 2280, 3240, 1215, 495);
  CmdCl->setDefault(true);
  CmdCl->setAutoDefault(true);

  // Runs before the connections, so filling and clearing the list cannot trigger CuadList_Click.
  Form_Load();

  connect(CuadList, &QListWidget::itemSelectionChanged, this, &FrmCuadroLista::CuadList_Click);
  connect(CmdCl, &QPushButton::clicked, this, &FrmCuadroLista::CmdCl_Click);
}

void FrmCuadroLista::Form_Load() {
  if (principal_) Twips::Centrar(this, principal_);
  CuadList->addItems(Carpeta::Temarios(temarios_.RutaApl));
  CuadList->setCurrentRow(-1);
  CuadList->clearSelection();
  Label1->setText(Texto(Txt::ElijaTemario));
  CmdCl->setText(Texto(Txt::Cancelar));
  const QString titulo = Label1->text().simplified();
  PonerAccesible(CuadList, titulo.isEmpty() ? QStringLiteral("Temarios") : titulo,
                 QStringLiteral("Los temarios de la carpeta del programa. Seleccionar uno lo elige."));
}

void FrmCuadroLista::CuadList_Click() {
  const auto elegidos = CuadList->selectedItems();
  // The signal also fires when a selection is cleared, which is no choice.
  if (elegidos.isEmpty()) return;
  temarios_.Temario = elegidos.first()->text();
  accept();
}

bool ElegirTemario(Temarios& temarios, Dialogos& dialogos, QWidget* principal) {
  // Emptied first, so that a name left from an earlier choice cannot pass for a new one after a
  // cancel.
  temarios.Temario.clear();
  {
    FrmCuadroLista lista(temarios, principal);
    dialogos.Mostrar(lista);
  }
  return !temarios.Temario.isEmpty();
}

// Enter, Esc and the button all close with no choice.
void FrmCuadroLista::CmdCl_Click() { reject(); }
