// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QSet>

class QKeyEvent;
class QWidget;

// The keys that belong to a box and not to the window behind it. A key pressed while a box
// was open is the box's until it is released: its repeats and its release, which land on the
// window once the box has closed, are dropped. The key that closed a box (Enter or Space),
// pressed again on one of the window's buttons in the moment after, is dropped too: that is
// the same key tapped twice, not a new command. Nothing else is: another key (Space after
// Enter), a fresh Esc or answer key, a key after a box closed by the mouse. Watches the events of the whole program; the window
// asks about each of its own key events.
class TeclasDeCaja : public QObject {
 public:
  explicit TeclasDeCaja(QWidget* ventana);
  ~TeclasDeCaja() override;
  // How long after a box closed by a key that key on a button is still the box's.
  // It runs from the box's closing only: a key dropped does not lengthen it.
  static constexpr int PausaMs = 500;
  // Whether the window must drop this key event, which reached destino, one of its widgets.
  bool DeLaCaja(QKeyEvent* evento, const QWidget* destino);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* ventana_;
  QSet<int> pulsadas_;       // pressed in a box, not yet released
  bool porTeclado_ = false;  // the last thing the user did in a box was a key
  int ultima_ = 0;           // the last key pressed in a box
  int cierre_ = 0;           // the key that closed the last box closed by a key
  QElapsedTimer cerrada_;    // since a box closed by a key; invalid after one closed otherwise
};
