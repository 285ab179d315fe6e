#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include "platform/Dialogos.h"

class QKeyEvent;
class QWidget;

// Message boxes, input boxes and modal windows on the screen.
class DialogosQt : public Dialogos {
 public:
  int MsgBox(const QString& texto, int estilo) override;
  int MsgBoxConfirmar(const QString& texto, int estilo) override;
  // How long the keyboard must stay quiet, from the moment a confirmation appears, before it
  // takes a key.
  static constexpr int PausaTeclasMs = 500;
  QString InputBox(const QString& prompt, const QString& titulo) override;
  void Mostrar(QDialog& dialogo) override;

 private:
  int Caja(const QString& texto, int estilo, bool protegida);
};

// Every dialog's frame: a fixed single border with a close button and no minimise or maximise
// button, the program's icon, caption "ZORVAL". The size it has when it is shown is its only
// size, for the window manager too.
void MarcoDeDialogo(QDialog* dialogo);

// The keys that belong to a box and not to the window behind it: a key pressed while a box
// was open, until it is released (its repeats and its release land on the window once the
// box has closed), and a key that would press one of the window's buttons in the moment
// after a box closed, until the keyboard has been quiet for that moment. Watches the
// events of the whole program; the window asks about each of its own key events.
class TeclasDeCaja : public QObject {
 public:
  explicit TeclasDeCaja(QWidget* ventana);
  ~TeclasDeCaja() override;
  // How long after a box closed the keys that press a button are still the box's.
  static constexpr int PausaMs = DialogosQt::PausaTeclasMs;
  // Whether the window must drop this key event, which reached one of its widgets;
  // pulsaBoton: the key would press a button there (Enter or Space on a button, Esc).
  bool DeLaCaja(QKeyEvent* evento, bool pulsaBoton);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* ventana_;
  QSet<int> pulsadas_;    // pressed in a box, not yet released
  QElapsedTimer cerrada_;  // since a box closed, or since the last key dropped after it
};
