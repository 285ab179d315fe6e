#pragma once
// Runs the zorval-temario that the build puts in the program folder, as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct Salida {
  int estado = -1;
  QString salida;  // standard output
  QString error;   // standard error
};

inline Salida ZorvalTemario(const QStringList& args, const QByteArray& entrada = {}, const QString& programa = ZORVAL_TEMARIO) {
  QProcess p;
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

inline QByteArray Contenido(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

inline void Escribir(const QString& ruta, const QByteArray& datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
  ASSERT_EQ(f.write(datos), datos.size());
}

// Every entry of a folder, hidden ones too: a left-over temporary file shows here.
inline QStringList Listado(const QString& carpeta) {
  return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QString Fixtura(const QString& nombre) { return QStringLiteral(FIXTURAS "/") + nombre; }
