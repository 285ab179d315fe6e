// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for one scope, and puts back what was there.
class VariableDeEntorno {
 public:
  VariableDeEntorno(const char* nombre, const QByteArray& valor)
      : nombre_(nombre), antes_(qgetenv(nombre)), habia_(qEnvironmentVariableIsSet(nombre)) {
    qputenv(nombre, valor);
  }
  ~VariableDeEntorno() {
    if (habia_) qputenv(nombre_, antes_);
    else qunsetenv(nombre_);
  }
  VariableDeEntorno(const VariableDeEntorno&) = delete;
  VariableDeEntorno& operator=(const VariableDeEntorno&) = delete;

 private:
  const char* nombre_;
  QByteArray antes_;
  bool habia_;
};
