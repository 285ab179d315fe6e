// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CajaTexto.h"

#include <QMouseEvent>
#include <algorithm>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "formato/RegPregunta.h"
#include "formato/Windows1252.h"

namespace {
// The text as it stands: toPlainText() would also turn a no-break space into a blank.
QString TextoTal(const QPlainTextEdit& caja) {
  QString s = caja.document()->toRawText();
  s.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
  return s;
}
}  // namespace

CajaTexto::CajaTexto(QWidget* padre) : QPlainTextEdit(padre) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) { Recortar(); });
}

QString CajaTexto::Texto() const { return TextoCajaACampo(TextoTal(*this)); }

void CajaTexto::FijarTexto(const QString& texto) {
  porPrograma_ = true;
  setPlainText(CampoATextoCaja(texto));
  porPrograma_ = false;
  anterior_ = TextoTal(*this);
}

int CajaTexto::Longitud() const { return LongitudEnDisco(TextoTal(*this)); }

int CajaTexto::LongitudEnDisco(const QString& t) { return static_cast<int>(t.size() + t.count(QLatin1Char('\n'))); }

QString CajaTexto::Almacenable(const QString& texto) {
  // Composed forms first, so that a pasted "e" + combining accent becomes the "é" the file can hold.
  const QString t = texto.normalized(QString::NormalizationForm_C);
  QString r;
  r.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
      r += QLatin1Char('?');
      ++i;
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('?') || Windows1252::CodificarCaracter(c) != '?') {
      r += c;
    } else {
      r += QLatin1Char('?');
    }
  }
  return r;
}

// Qt's own change counts are not exact at the ends of the document (the final block
// separator is counted in), so the inserted span is found by comparing with the text before.
void CajaTexto::Recortar() {
  if (recortando_) return;
  const QString ahora = TextoTal(*this);
  if (porPrograma_) {
    anterior_ = ahora;
    return;
  }
  qsizetype prefijo = 0;
  const qsizetype corto = std::min(ahora.size(), anterior_.size());
  while (prefijo < corto && ahora[prefijo] == anterior_[prefijo]) ++prefijo;
  qsizetype sufijo = 0;
  while (sufijo < corto - prefijo && ahora[ahora.size() - 1 - sufijo] == anterior_[anterior_.size() - 1 - sufijo])
    ++sufijo;
  const qsizetype inicio = prefijo, fin = ahora.size() - sufijo;
  if (fin <= inicio) {
    anterior_ = ahora;
    return;
  }
  QString insertado = Almacenable(ahora.mid(inicio, fin - inicio));
  if (longitudMaxima_ > 0) {
    // Take back the end of what was typed or pasted, as a limited box refuses it.
    int exceso = LongitudEnDisco(ahora) - LongitudEnDisco(ahora.mid(inicio, fin - inicio)) +
                 LongitudEnDisco(insertado) - longitudMaxima_;
    while (exceso > 0 && !insertado.isEmpty()) {
      exceso -= insertado.endsWith(QLatin1Char('\n')) ? 2 : 1;
      insertado.chop(1);
    }
  }
  if (insertado != ahora.mid(inicio, fin - inicio)) {
    recortando_ = true;
    QTextCursor c(document());
    // One step with the typing or pasting it corrects, so that undo takes back both.
    c.joinPreviousEditBlock();
    c.setPosition(static_cast<int>(inicio));
    c.setPosition(static_cast<int>(fin), QTextCursor::KeepAnchor);
    c.insertText(insertado);
    c.endEditBlock();
    setTextCursor(c);
    recortando_ = false;
  }
  anterior_ = TextoTal(*this);
}

void CajaTexto::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) emit Click();
}
