#pragma once
// Runs the zorval-temario that the build puts in the program folder, as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "comun/Archivos.h"

struct Salida {
  int estado = -1;
  QString salida;  // standard output
  QString error;   // standard error
};

inline Salida ZorvalTemario(const QStringList& args, const QByteArray& entrada = {}, const QString& programa = ZORVAL_TEMARIO,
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
  return ZorvalTemario(QStringList{QStringLiteral("-c"), orden, QStringLiteral("sh")} + args, {}, QStringLiteral("/bin/sh"), e);
}

inline QString Fixtura(const QString& nombre) { return QStringLiteral(FIXTURAS "/") + nombre; }
