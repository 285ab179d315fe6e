// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogosQt.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <memory>

#include "formato/RegPregunta.h"

namespace {
// The window a box belongs to. Where the desktop gives no window the keyboard (a Wayland
// compositor that has not focused the program yet, a session without a keyboard), the
// program's own open window still owns it, so that the box stays modal over it and is
// placed on it.
QWidget* VentanaPadre() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

// Drops the keys that reach a confirmation box until the keyboard has been quiet for a
// moment since it appeared: letters typed for the chooser would otherwise press its buttons
// (Space or Enter, or a letter that is a button's mnemonic).
class PausaTeclas : public QObject {
 public:
  explicit PausaTeclas(QWidget* caja) : caja_(caja) { qApp->installEventFilter(this); }
  ~PausaTeclas() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override {
    if (objeto == caja_ && e->type() == QEvent::Show) quieto_.start();
    const auto tipo = e->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease && tipo != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != caja_) return false;
    if (quieto_.isValid() && quieto_.elapsed() >= DialogosQt::PausaTeclasMs) return false;
    quieto_.start();  // the quiet moment starts again after each key dropped
    e->accept();      // a ShortcutOverride accepted keeps the mnemonics from running
    return true;
  }

 private:
  QWidget* caja_;
  QElapsedTimer quieto_;
};
}  // namespace

int DialogosQt::MsgBox(const QString& texto, int estilo) { return Caja(texto, estilo, false); }

int DialogosQt::MsgBoxConfirmar(const QString& texto, int estilo) { return Caja(texto, estilo, true); }

int DialogosQt::Caja(const QString& texto, int estilo, bool protegida) {
  QMessageBox caja(VentanaPadre());
  std::unique_ptr<PausaTeclas> pausa;
  if (protegida) pausa = std::make_unique<PausaTeclas>(&caja);
  marco_(&caja);
  caja.setTextFormat(Qt::PlainText);
  caja.setText(CampoATextoCaja(texto));
  switch (estilo & Estilo::Icono) {
    case Estilo::IconoStop: caja.setIcon(QMessageBox::Critical); break;
    case Estilo::IconoPregunta: caja.setIcon(QMessageBox::Question); break;
    case Estilo::IconoAviso: caja.setIcon(QMessageBox::Warning); break;
    case Estilo::IconoInformacion: caja.setIcon(QMessageBox::Information); break;
    default: caja.setIcon(QMessageBox::NoIcon); break;
  }
  // The first button of each style is the default one; answers are the program's own codes.
  struct Boton {
    QMessageBox::StandardButton qt;
    int respuesta;
  };
  std::vector<Boton> botones;
  switch (estilo & Estilo::Botones) {
    case Estilo::BotonesAceptarCancelar:
      botones = {{QMessageBox::Ok, Respuesta::Aceptar}, {QMessageBox::Cancel, Respuesta::Cancelar}};
      break;
    case Estilo::BotonesSiNo: botones = {{QMessageBox::Yes, Respuesta::Si}, {QMessageBox::No, Respuesta::No}}; break;
    default: botones = {{QMessageBox::Ok, Respuesta::Aceptar}}; break;
  }
  int buttons = 0;
  for (const Boton& b : botones) buttons |= b.qt;
  caja.setStandardButtons(QMessageBox::StandardButtons(buttons));
  caja.setDefaultButton(botones.front().qt);
  if (botones.size() == 1) caja.setEscapeButton(botones.front().qt);
  else if (botones.back().qt == QMessageBox::Cancel) caja.setEscapeButton(QMessageBox::Cancel);
  caja.exec();
  QAbstractButton* pulsado = caja.clickedButton();
  for (const Boton& b : botones)
    if (pulsado == caja.button(b.qt)) return b.respuesta;
  // Closed by other means: the escape answer.
  if (botones.size() == 1) return Respuesta::Aceptar;
  return botones.back().qt == QMessageBox::Cancel ? Respuesta::Cancelar : Respuesta::No;
}

QString DialogosQt::InputBox(const QString& prompt, const QString& titulo) {
  QInputDialog d(VentanaPadre());
  marco_(&d);
  d.setWindowTitle(titulo);
  d.setLabelText(CampoATextoCaja(prompt));
  d.setTextValue(QString());
  d.setInputMode(QInputDialog::TextInput);
  if (d.exec() != QDialog::Accepted) return {};
  return d.textValue();
}

void DialogosQt::Mostrar(QDialog& dialogo) { dialogo.exec(); }
