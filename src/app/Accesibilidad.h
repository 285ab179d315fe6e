#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

class FrmPr;
class QWidget;

// What a screen reader announces for the program's controls: names and descriptions set by
// each control's objectName and the program's state (the mode, the instruction line, the
// counts of the chart). One application-wide event filter keeps them current whenever a
// window or control is shown, repainted after a change of text, or gets the focus; nothing
// visible changes.
class Accesibilidad : public QObject {
  Q_OBJECT
 public:
  // Installs the filter for this main window and its dialogs; it goes with the window.
  static void Instalar(FrmPr* principal);

  // Sets the names and descriptions of every known control of one window now.
  void Actualizar(QWidget* ventana);

  // A question is about to fill the boxes, its answers in screen order. While a screen reader
  // runs, the focus goes to the question box first, so the reader presents it afresh once it is
  // filled: its text, then the instruction and each answer after its key. Nobody else sees a
  // change.
  static void AntesDePregunta(FrmPr& principal, const QString& enunciado, const QStringList& respuestas);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  explicit Accesibilidad(FrmPr* principal);
  void ActualizarPrincipal();
  void ActualizarDeferido(QWidget* ventana);

  QPointer<FrmPr> principal_;
  bool pendiente_ = false;
};

// The names a listener hears for the main window's four boxes.
namespace NombresAccesibles {
QString Caja(int indice, bool editando);  // 0 the question, 1..3 the answer boxes from the top
// What the question box adds to its own text while questioning: the instruction, then each
// answer after the key that gives it; `enunciado` goes first when the box cannot show it on
// one line, as a reader speaks only the line at the caret.
QString Planteamiento(const QString& instruccion, const QString& enunciado, bool enunciadoCabe,
                      const QStringList& respuestas);
}
