/*
 * A plain text box that refuses typing beyond its maximum length and reports left clicks. Each
 * change of the document reaches Recortar, which removes the end of the insertion; text set
 * through FijarTexto is exempt.
 */
#include "app/CajaTexto.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "store/RegPregunta.h"

CajaTexto::CajaTexto(QWidget* padre) : QPlainTextEdit(padre) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int pos, int /*quitados*/, int anadidos) { Recortar(pos, anadidos); });
}

QString CajaTexto::Texto() const { return TextoCajaACampo(toPlainText()); }

void CajaTexto::FijarTexto(const QString& texto) {
  porPrograma_ = true;
  setPlainText(CampoATextoCaja(texto));
  porPrograma_ = false;
}

int CajaTexto::Longitud() const {
  const QString t = toPlainText();
  // A line break counts as two characters, so "ab" and "c" on two lines measure 5.
  return static_cast<int>(t.size() + t.count(QLatin1Char('\n')));
}

// Removing text changes the document again, and recortando_ stops that nested call. With a limit
// of 10 and 9 used, pasting "ab" and a line break exceeds by 3: the break gives back 2, "b" 1, and
// "a" stays.
void CajaTexto::Recortar(int posicion, int anadidos) {
  if (porPrograma_ || recortando_ || longitudMaxima_ <= 0 || anadidos <= 0) return;
  int exceso = Longitud() - longitudMaxima_;
  if (exceso <= 0) return;
  // Take back the end of what was just typed or pasted, as a limited box refuses it.
  recortando_ = true;
  QTextCursor c(document());
  int fin = posicion + anadidos;
  while (exceso > 0 && fin > posicion) {
    c.setPosition(fin - 1);
    c.setPosition(fin, QTextCursor::KeepAnchor);
    const QString quitado = c.selectedText();
    c.removeSelectedText();
    --fin;
    exceso -= (quitado == QChar(QChar::ParagraphSeparator) || quitado == QLatin1String("\n")) ? 2 : 1;
  }
  recortando_ = false;
}

void CajaTexto::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) emit Click();
}
