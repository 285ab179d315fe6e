// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MarcoDeDialogo.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>

#include "platform/MarcoX11.h"
#include "platform/Recursos.h"

namespace {
// Fixes the size a dialog is shown with; the window manager learns it before the window is
// mapped, as equal minimum and maximum sizes and as hints that allow no resizing.
class TamanoFijo : public QObject {
 public:
  explicit TamanoFijo(QDialog* d) : QObject(d), dialogo_(d) { d->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override {
    if (objeto == dialogo_ && e->type() == QEvent::Show) {
      // A layout would set its own minimum again; it fixes the size it lays out instead.
      if (QLayout* l = dialogo_->layout()) l->setSizeConstraint(QLayout::SetFixedSize);
      else if (dialogo_->minimumSize() != dialogo_->size() || dialogo_->maximumSize() != dialogo_->size())
        dialogo_->setFixedSize(dialogo_->size());
      MarcoX11::SoloMoverYCerrar(dialogo_);
    }
    return false;
  }

 private:
  QDialog* dialogo_;
};
}  // namespace

void MarcoDeDialogo(QDialog* d) {
  d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  d->setWindowTitle(QStringLiteral("ZORVAL"));
  d->setWindowIcon(Recursos::IconoPrograma());
  new TamanoFijo(d);
}
