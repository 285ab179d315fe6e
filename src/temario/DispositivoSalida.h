// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An order's output as a QIODevice, for what Qt writes a piece at a time (a PDF).
#include <QIODevice>

#include "temario/Archivos.h"

// The PDF as it is drawn, handed on to the order's output.
class Dispositivo : public QIODevice {
 public:
  explicit Dispositivo(Archivos::Salida& salida) : salida_(salida) {}
  bool isSequential() const override { return true; }
  bool Fallado() const { return fallado_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* datos, qint64 n) override {
    if (fallado_ || !salida_.Escribir(QByteArray::fromRawData(datos, static_cast<qsizetype>(n)))) {
      fallado_ = true;
      return -1;
    }
    return n;
  }

 private:
  Archivos::Salida& salida_;
  bool fallado_ = false;
};
