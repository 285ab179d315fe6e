// SPDX-License-Identifier: GPL-3.0-or-later
// A new user writes a syllabus in the real program, on a display of its own (Xvfb with
// openbox and a Spanish keyboard), typing with xdotool as a person at that keyboard does:
// Nuevo, a name, two questions with accents saved, Salir, then a session.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "comun/Banco.h"

namespace {
class ProgramaReal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* herramienta : {"Xvfb", "openbox", "xdotool", "setxkbmap", "xprop"})
      if (QStandardPaths::findExecutable(QLatin1String(herramienta)).isEmpty())
        GTEST_SKIP() << herramienta << " is not installed";
    binario_ = QStringLiteral(ZORVAL_CARPETA "/zorval");
    if (!QFile::exists(binario_)) GTEST_SKIP() << "the program is not built: " << binario_.toStdString();

    // Xvfb picks a free display and writes its number on the given descriptor. Without
    // -noreset it would reset, Spanish keyboard and all, whenever its last client left. A key
    // that xdotool, stalled under load, holds down for long is still one key: no auto-repeat
    // (a repeated dead key composes "´" and leaves the vowel bare).
    xvfb_.setProgram(QStringLiteral("sh"));
    xvfb_.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral(
             "exec Xvfb -displayfd 1 -noreset -ardelay 60000 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null")});
    xvfb_.start();
    ASSERT_TRUE(xvfb_.waitForReadyRead(10000)) << "Xvfb did not start";
    pantalla_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine().trimmed());
    entorno_ = QProcessEnvironment::systemEnvironment();
    entorno_.insert(QStringLiteral("DISPLAY"), pantalla_);
    entorno_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // xdotool can only type what the keymap holds; a person here has a Spanish keyboard.
    ASSERT_TRUE(Ejecutar({"setxkbmap", "es"}).isEmpty()) << "no Spanish keyboard";
    openbox_.setProcessEnvironment(entorno_);
    openbox_.setProcessChannelMode(QProcess::MergedChannels);
    openbox_.setStandardOutputFile(carpeta_.filePath(QStringLiteral("openbox.log")));
    openbox_.start(QStringLiteral("openbox"), {});
    ASSERT_TRUE(openbox_.waitForStarted(5000));
    ASSERT_TRUE(Esperar([this] {
      return Ejecutar({"xprop", "-root", "_NET_SUPPORTED"}).contains("_NET_ACTIVE_WINDOW");
    })) << "no window manager; "
        << Registros();
    // Were the layout lost, xdotool would remap a spare key for each ñ or ¿, and a key that
    // arrives before the program has read the new map is dropped.
    const QString distribucion = QString::fromLatin1(Ejecutar({"setxkbmap", "-query"}));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("layout:\\s+es\\n")).match(distribucion).hasMatch())
        << distribucion.toStdString();
    QThread::msleep(1000);  // openbox announces itself a moment before it manages windows

    ASSERT_TRUE(QDir().mkpath(carpeta_.filePath(QStringLiteral("ZORVAL"))));
    ASSERT_TRUE(QFile::copy(binario_, Programa()));
  }

  void TearDown() override {
    for (QProcess* p : {&programa_, &openbox_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
  }

  QString Programa() const { return carpeta_.filePath(QStringLiteral("ZORVAL/zorval")); }

  QByteArray Ejecutar(const QStringList& orden) {
    QProcess p;
    // xdotool reads its text in the locale's encoding: in plain C it drops "¿Qué" whole.
    QProcessEnvironment e = entorno_;
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(e);
    p.start(orden.first(), orden.mid(1));
    p.waitForFinished(10000);
    return p.readAllStandardOutput() + p.readAllStandardError();
  }
  QByteArray Ejecutar(std::initializer_list<const char*> orden) {
    QStringList l;
    for (const char* o : orden) l << QString::fromUtf8(o);
    return Ejecutar(l);
  }
  static bool Esperar(const std::function<bool()>& condicion, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (condicion()) return true;
      QThread::msleep(50);
    }
    return false;
  }
  // The program's visible windows.
  QStringList Ventanas() {
    const QString pid = QString::number(programa_.processId());
    return QString::fromLatin1(Ejecutar({QStringLiteral("xdotool"), QStringLiteral("search"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Waits for n windows of the program and for the newest of them to be active, so that keys
  // reach it. Should openbox not focus the window, it is activated as a user would click it.
  ::testing::AssertionResult EsperarVentanas(int n) {
    QStringList v;
    if (!Esperar([&] { return (v = Ventanas()).size() == n; }))
      return ::testing::AssertionFailure() << v.size() << " windows instead of " << n << "; " << Registros();
    if (principal_.isEmpty()) principal_ = v.first();
    QString objetivo = principal_;
    for (const QString& w : v)
      if (w != principal_) objetivo = w;
    QString activa;
    int vueltas = 0;
    const bool activada = Esperar([&] {
      activa = QString::fromLatin1(Ejecutar({"xdotool", "getactivewindow"}).trimmed());
      if (activa == objetivo) return true;
      if (++vueltas % 40 == 0) Ejecutar({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), objetivo});
      return false;
    });
    if (!activada)
      return ::testing::AssertionFailure() << "window " << objetivo.toStdString() << " is not active but "
                                           << activa.toStdString() << "; " << Registros();
    // The window manager has made it active; the program learns it a moment later. A person
    // starts typing about then too.
    QThread::msleep(300);
    return ::testing::AssertionSuccess();
  }
  // What the program and openbox wrote, for a failure message.
  std::string Registros() const {
    QByteArray r = "program " + QByteArray::number(programa_.state()) + ": ";
    for (const char* nombre : {"programa.log", "openbox.log"}) {
      QFile f(carpeta_.filePath(QLatin1String(nombre)));
      if (f.open(QIODevice::ReadOnly)) r += QByteArray(nombre) + ": " + f.readAll().right(2000) + "\n";
    }
    return r.toStdString();
  }
  void Teclas(const QString& teclas) {
    QStringList orden = {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"),
                         QStringLiteral("80")};
    orden += teclas.split(QLatin1Char(' '));
    Ejecutar(orden);
  }
  // Types as on a Spanish keyboard: an accented vowel is the dead acute key, then the vowel;
  // everything else (ñ, ¿, ?) has a key of its own.
  void Escribir(const QString& texto) {
    const QString acentuadas = QStringLiteral("áéíóúÁÉÍÓÚ");
    const QString vocales = QStringLiteral("aeiouAEIOU");
    QString tramo;
    const auto teclear = [&] {
      if (!tramo.isEmpty())
        Ejecutar({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                  tramo});
      tramo.clear();
    };
    for (const QChar c : texto) {
      const qsizetype i = acentuadas.indexOf(c);
      if (i < 0) {
        tramo += c;
        continue;
      }
      teclear();
      // The dead key alone, then its vowel: a dead key waits for the next key, and a focus
      // that moves in between (the window taking the keyboard back late) forgets it.
      Teclas(QStringLiteral("dead_acute"));
      QThread::msleep(120);
      Teclas(QString(vocales[i]));
    }
    teclear();
  }
  QByteArray Temario(const QString& nombre) const {
    QFile f(carpeta_.filePath(QStringLiteral("ZORVAL/") + nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString binario_, pantalla_, principal_;
  QProcessEnvironment entorno_;
  QProcess xvfb_, openbox_, programa_;
  QTemporaryDir carpeta_;
};

QByteArray Campo(const QByteArray& b) { return b + QByteArray(600 - b.size(), ' '); }
// A file's fields, for a readable failure.
std::vector<std::string> Campos(const QByteArray& b) {
  std::vector<std::string> r;
  for (qsizetype i = 0; i < b.size(); i += 600) r.push_back(b.mid(i, 600).toStdString());
  return r;
}

TEST_F(ProgramaReal, UnUsuarioNuevoEscribeDosPreguntasYSeLasPreguntan) {
  programa_.setProcessEnvironment(entorno_);
  programa_.setProcessChannelMode(QProcess::MergedChannels);
  programa_.setStandardOutputFile(carpeta_.filePath(QStringLiteral("programa.log")));
  programa_.setWorkingDirectory(carpeta_.filePath(QStringLiteral("ZORVAL")));
  programa_.start(Programa(), {});
  ASSERT_TRUE(programa_.waitForStarted(5000));
  ASSERT_TRUE(EsperarVentanas(1)) << "no main window";
  QThread::msleep(500);

  Teclas(QStringLiteral("alt+t n"));
  ASSERT_TRUE(EsperarVentanas(2)) << "no name dialog";
  Escribir(QStringLiteral("Zoo logia"));
  Teclas(QStringLiteral("Return"));
  ASSERT_TRUE(EsperarVentanas(1)) << "the name dialog stayed";

  struct Pregunta {
    QString texto[4];
  } preguntas[] = {
      {{QStringLiteral("¿Qué animal es el ñandú?"), QStringLiteral("Un ave"), QStringLiteral("Un pez"),
        QStringLiteral("Un felino")}},
      {{QStringLiteral("¿Cuántas patas tiene una araña?"), QStringLiteral("Ocho"), QStringLiteral("Seis"),
        QStringLiteral("Diez, según Álvaro")}},
  };
  for (const Pregunta& p : preguntas) {
    for (const QString& t : p.texto) {
      Escribir(t);
      Teclas(QStringLiteral("Tab"));
    }
    Teclas(QStringLiteral("space"));  // Tab has reached the save button
    ASSERT_TRUE(EsperarVentanas(2)) << "no confirmation";
    Teclas(QStringLiteral("Return"));  // "Sí" is the first button
    ASSERT_TRUE(EsperarVentanas(1));
  }
  // Salir at once: a fresh Esc after a box is the window's.
  Teclas(QStringLiteral("Escape"));

  // One Windows-1252 byte for each of ¿ é ñ ú á Á.
  const QByteArray esperado = Campo("\xBFQu\xE9 animal es el \xF1"
                                    "and\xFA?") +
                              Campo("Un ave") + Campo("Un pez") + Campo("Un felino") +
                              Campo("\xBF"
                                    "Cu\xE1ntas patas tiene una ara\xF1"
                                    "a?") +
                              Campo("Ocho") + Campo("Seis") + Campo("Diez, seg\xFAn \xC1lvaro");
  // The last save may still be under way when its box has gone.
  Esperar([&] { return Temario(QStringLiteral("Zoo logia.pre")) == esperado; }, 20000);
  EXPECT_EQ(Campos(Temario(QStringLiteral("Zoo logia.pre"))), Campos(esperado));

  // A question session over it: the chooser, the first entry by the arrow key.
  Teclas(QStringLiteral("alt+e s"));
  ASSERT_TRUE(EsperarVentanas(2)) << "no chooser";
  Teclas(QStringLiteral("Down"));
  ASSERT_TRUE(EsperarVentanas(1)) << "the chooser stayed";
  Teclas(QStringLiteral("F2"));
  ASSERT_TRUE(EsperarVentanas(2)) << "no verdict after an answer";
  Teclas(QStringLiteral("Return"));
  ASSERT_TRUE(EsperarVentanas(1));
  Teclas(QStringLiteral("Escape"));  // leaves the session
  Teclas(QStringLiteral("Escape"));  // ends the program
  ASSERT_TRUE(programa_.waitForFinished(5000)) << "Esc when idle did not end the program";
  EXPECT_EQ(programa_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(programa_.exitCode(), 0);
}
}  // namespace
