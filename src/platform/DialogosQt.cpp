#include "platform/DialogosQt.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "formato/RegPregunta.h"
#include "platform/MarcoX11.h"
#include "platform/Recursos.h"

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

namespace {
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
  MarcoDeDialogo(&caja);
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
  MarcoDeDialogo(&d);
  d.setWindowTitle(titulo);
  d.setLabelText(CampoATextoCaja(prompt));
  d.setTextValue(QString());
  d.setInputMode(QInputDialog::TextInput);
  if (d.exec() != QDialog::Accepted) return {};
  return d.textValue();
}

void DialogosQt::Mostrar(QDialog& dialogo) { dialogo.exec(); }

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
}  // namespace

TeclasDeCaja::TeclasDeCaja(QWidget* ventana) : QObject(ventana), ventana_(ventana) { qApp->installEventFilter(this); }

TeclasDeCaja::~TeclasDeCaja() { qApp->removeEventFilter(this); }

bool TeclasDeCaja::eventFilter(QObject* objeto, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(objeto);
  if (!w) return false;
  if (e->type() == QEvent::Hide && EsCaja(w, ventana_)) cerrada_.start();
  if (!EsTecla(e->type()) || !EsCaja(w->window(), ventana_)) return false;
  const auto* tecla = static_cast<QKeyEvent*>(e);
  if (tecla->isAutoRepeat()) return false;
  if (e->type() == QEvent::KeyPress) pulsadas_.insert(tecla->key());
  else if (e->type() == QEvent::KeyRelease) pulsadas_.remove(tecla->key());
  return false;
}

bool TeclasDeCaja::DeLaCaja(QKeyEvent* e, bool pulsaBoton) {
  const int tecla = e->key();
  if (pulsadas_.contains(tecla)) {
    // A fresh press means the release went elsewhere: the key is the window's again.
    if (e->type() == QEvent::KeyPress && !e->isAutoRepeat()) pulsadas_.remove(tecla);
    else {
      if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat()) pulsadas_.remove(tecla);
      e->accept();
      return true;
    }
  }
  if (!pulsaBoton || !cerrada_.isValid() || cerrada_.elapsed() >= PausaMs) return false;
  if (e->type() == QEvent::KeyPress) cerrada_.start();  // a key dropped starts the quiet moment again
  e->accept();  // an accepted ShortcutOverride keeps a shortcut from running
  return true;
}
