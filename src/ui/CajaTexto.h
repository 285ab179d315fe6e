// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPlainTextEdit>

// A multi-line text box: vertical scroll bar, a typing limit, Click.
// The limit counts a line break as its two bytes on disk and binds the user only.
// What the user types or pastes that a syllabus file cannot hold is shown as "?" at once,
// as it would be stored.
class CajaTexto : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CajaTexto(QWidget* padre = nullptr);

  void FijarLongitudMaxima(int n) { longitudMaxima_ = n; }
  int LongitudMaxima() const { return longitudMaxima_; }
  // Text as stored (line breaks as CR LF), and set by the program (no limit).
  QString Texto() const;
  void FijarTexto(const QString& texto);
  // Characters counted as on disk.
  int Longitud() const;

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Recortar();
  static int LongitudEnDisco(const QString& t);
  static QString Almacenable(const QString& texto);

  int longitudMaxima_ = 0;  // 0: no limit
  bool porPrograma_ = false;
  bool recortando_ = false;
  QString anterior_;  // the text before the last change
};
