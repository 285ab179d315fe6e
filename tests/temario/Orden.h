// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the zorval-temario that the build puts in the program folder, as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "comun/Archivos.h"
#include "formato/RegPregunta.h"

struct Salida {
  int estado = -1;
  QString salida;  // standard output
  QString error;   // standard error
};

inline Salida ZorvalTemario(const QStringList& args, const QByteArray& entrada = {},
                            const QString& programa = ZORVAL_TEMARIO,
                            const QProcessEnvironment& entorno = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.start(programa, args);
  if (!p.waitForStarted(10000)) return {};
  p.write(entrada);
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The tool run by a shell, for redirections: "$T" is the tool, "$1"... the arguments.
inline Salida PorShell(const QString& orden, const QStringList& args = {}) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("T"), QStringLiteral(ZORVAL_TEMARIO));
  return ZorvalTemario(QStringList{QStringLiteral("-c"), orden, QStringLiteral("sh")} + args, {},
                       QStringLiteral("/bin/sh"), e);
}

inline QString Fixtura(const QString& nombre) { return QStringLiteral(FIXTURAS "/") + nombre; }

// A field of a record: the text and blanks up to its fixed length.
inline QByteArray Campo(const QByteArray& texto) { return texto + QByteArray(LongCampo - texto.size(), ' '); }
inline QByteArray Registro(const QByteArray& e, const QByteArray& c = "C", const QByteArray& f1 = "F1",
                           const QByteArray& f2 = "F2") {
  return Campo(e) + Campo(c) + Campo(f1) + Campo(f2);
}

// Each test in a temporary folder of its own.
class EnCarpetaTemporal : public ::testing::Test {
 protected:
  QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }
  QTemporaryDir dir;
};
