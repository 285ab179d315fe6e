// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one driver for the real modal windows: a user who answers each window as it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Runs each step on the next modal window that opens.
class Usuario {
 public:
  using Paso = std::function<void(QWidget*)>;
  explicit Usuario(std::deque<Paso> pasos) : pasos_(std::move(pasos)) {
    reloj_.setInterval(20);
    QObject::connect(&reloj_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w == ultimo_) return;
      ultimo_ = w;
      if (pasos_.empty()) {  // a window nobody expected: close it rather than hang
        ADD_FAILURE() << "unexpected window " << w->windowTitle().toStdString();
        w->close();
        return;
      }
      Paso p = std::move(pasos_.front());
      pasos_.pop_front();
      p(w);
    });
    reloj_.start();
  }
  bool Terminado() const { return pasos_.empty(); }

 private:
  std::deque<Paso> pasos_;
  QTimer reloj_;
  QPointer<QWidget> ultimo_;
};
