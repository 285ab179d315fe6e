// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TeclasDeCaja.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>

namespace {
// A box: one of the program's own modal or dialog windows; menus and tooltips are not.
bool EsCaja(const QWidget* w, const QWidget* ventana) {
  if (!w || w == ventana || !w->isWindow()) return false;
  const Qt::WindowType tipo = w->windowType();
  if (tipo == Qt::Popup || tipo == Qt::ToolTip) return false;
  return w->isModal() || qobject_cast<const QDialog*>(w);
}

bool EsTecla(QEvent::Type t) {
  return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

bool EsRaton(QEvent::Type t) {
  return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
}

// Enter or Space on a button presses it.
bool PulsaBoton(int tecla, const QWidget* destino) {
  const bool intro = tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space;
  return intro && qobject_cast<const QAbstractButton*>(destino);
}
}  // namespace

TeclasDeCaja::TeclasDeCaja(QWidget* ventana) : QObject(ventana), ventana_(ventana) { qApp->installEventFilter(this); }

TeclasDeCaja::~TeclasDeCaja() { qApp->removeEventFilter(this); }

bool TeclasDeCaja::eventFilter(QObject* objeto, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(objeto);
  if (!w) return false;
  const auto tipo = e->type();
  if (tipo == QEvent::Hide && EsCaja(w, ventana_)) {
    if (porTeclado_) {
      cerrada_.start();
      cierre_ = ultima_;
    } else {
      cerrada_.invalidate();
    }
    porTeclado_ = false;
    return false;
  }
  if (!EsCaja(w->window(), ventana_)) return false;
  // The title bar's close button reaches the box as a close request from the window manager.
  if (EsRaton(tipo) || (tipo == QEvent::Close && e->spontaneous())) porTeclado_ = false;
  if (!EsTecla(tipo)) return false;
  const auto* tecla = static_cast<QKeyEvent*>(e);
  if (tecla->isAutoRepeat()) return false;
  if (tipo == QEvent::KeyPress) {
    pulsadas_.insert(tecla->key());
    porTeclado_ = true;
    ultima_ = tecla->key();
  } else if (tipo == QEvent::KeyRelease) {
    pulsadas_.remove(tecla->key());
  }
  return false;
}

bool TeclasDeCaja::DeLaCaja(QKeyEvent* e, const QWidget* destino) {
  const int tecla = e->key();
  if (pulsadas_.contains(tecla)) {
    // A fresh press means the release went elsewhere: the key is the window's again.
    if (e->type() == QEvent::KeyPress && !e->isAutoRepeat()) {
      pulsadas_.remove(tecla);
    } else {
      if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat()) pulsadas_.remove(tecla);
      e->accept();
      return true;
    }
  }
  // Only the key that closed the box, tapped again: a different key is the user's next command.
  if (tecla != cierre_ || !PulsaBoton(tecla, destino) || !cerrada_.isValid() || cerrada_.elapsed() >= PausaMs)
    return false;
  e->accept();  // an accepted ShortcutOverride keeps a shortcut from running
  return true;
}
