// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the answer sounds through Qt Multimedia into a PulseAudio of the test's own and
// tells them apart in what its null sink's monitor recorded.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../BancoEstudio.h"
#include "platform/SonidoQt.h"

namespace {
QString Orden(const QString& nombre) { return QStandardPaths::findExecutable(nombre); }

// Runs a command to its end; its output, standard error included.
QString Ejecutar(const QString& programa, const QStringList& args, const QProcessEnvironment& entorno,
                 int* codigo = nullptr) {
  QProcess p;
  p.setProcessEnvironment(entorno);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programa, args);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
  }
  if (codigo) *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAll());
}

class SonidoReal : public BancoEstudio {
 protected:
  void SetUp() override {
    for (const char* p : {"pulseaudio", "parecord", "pactl", "sox"})
      ASSERT_FALSE(Orden(QLatin1String(p)).isEmpty())
          << p << " is missing: install pulseaudio, pulseaudio-utils and sox";
    ASSERT_TRUE(QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    entorno_ = QProcessEnvironment::systemEnvironment();
    entorno_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    entorno_.insert(QStringLiteral("HOME"), runtime_.path());
    entorno_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime_.path() + "/pulse/native");
    // Nothing may start a daemon behind the test's back.
    const QString conf = runtime_.filePath(QStringLiteral("client.conf"));
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("autospawn = no\n");
    f.close();
    entorno_.insert(QStringLiteral("PULSE_CLIENTCONFIG"), conf);
    // This process's own Qt Multimedia connects through the same variables, on first use.
    for (const char* v : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_CLIENTCONFIG"})
      qputenv(v, entorno_.value(QLatin1String(v)).toLocal8Bit());

    for (const char* w : {"Zorval1.wav", "Zorval2.wav"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVAL_FUENTE "/assets/sonidos/") + w, Ruta(QLatin1String(w))));
    // The sound module lies in the program folder, not beside this test.
    plataforma->sonido = std::make_unique<SonidoQt>(QStringLiteral(ZORVAL_CARPETA));
    CrearTemario(QStringLiteral("t.pre"), 4);
  }

  void TearDown() override {
    if (grabando_.state() != QProcess::NotRunning) {
      grabando_.kill();
      grabando_.waitForFinished();
    }
    if (!demonio_) return;
    Ejecutar(Orden("pulseaudio"), {"--kill"}, entorno_);
    // The daemon removes its own files as it goes; the folder is removed after that.
    (void)QTest::qWaitFor([&] { return !QFile::exists(runtime_.filePath(QStringLiteral("pulse/pid"))); }, 5000);
    QTest::qWait(200);
  }

  void ArrancarDemonio() {
    int codigo = 0;
    const QString salida =
        Ejecutar(Orden("pulseaudio"), {"-D", "--exit-idle-time=-1", "--disallow-exit", "--log-target=stderr"}, entorno_,
                 &codigo);
    ASSERT_EQ(codigo, 0) << salida.toStdString();
    demonio_ = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return Ejecutar(Orden("pactl"), {"list", "short", "sinks"}, entorno_).contains("auto_null");
        },
        5000))
        << "the null sink never appeared";
  }

  void Grabar(const QString& archivo) {
    grabando_.setProcessEnvironment(entorno_);
    grabando_.start(Orden("parecord"), {"--device=auto_null.monitor", "--file-format=wav", runtime_.filePath(archivo)});
    ASSERT_TRUE(grabando_.waitForStarted());
    QTest::qWait(700);  // the stream is connected before anything plays
  }

  void PararGrabacion() {
    grabando_.terminate();  // parecord closes the file properly on SIGTERM
    ASSERT_TRUE(grabando_.waitForFinished(5000));
  }

  // RMS amplitude of the recording after a filter, as sox measures it.
  double Rms(const QString& archivo, const QStringList& filtro) {
    const QString salida =
        Ejecutar(Orden("sox"), QStringList{runtime_.filePath(archivo), "-n"} + filtro + QStringList{"stat"}, entorno_);
    const auto m = QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.eE+-]+)")).match(salida);
    EXPECT_TRUE(m.hasMatch()) << salida.toStdString();
    return m.captured(1).toDouble();
  }

  // The user reads the verdict for a while before closing it, as the sound plays.
  void LeerVeredictoDespacio() {
    dialogos->acciones.push_back([](QDialog&) { QTest::qWait(1500); });
  }

  QTemporaryDir runtime_;
  QProcessEnvironment entorno_;
  QProcess grabando_;
  bool demonio_ = false;
};

TEST_F(SonidoReal, AciertoYFalloSuenanDistintoPorLaPlataforma) {
  ASSERT_NO_FATAL_FAILURE(ArrancarDemonio());
  Empezar(QStringLiteral("t.pre"));
  struct Caso {
    bool bien;
    const char* archivo;
  } casos[] = {{true, "acierto.wav"}, {false, "fallo.wav"}, {true, "acierto2.wav"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    ASSERT_NO_FATAL_FAILURE(Grabar(QLatin1String(c.archivo)));
    LeerVeredictoDespacio();
    Responder(c.bien);
    ASSERT_NO_FATAL_FAILURE(PararGrabacion());
    const double agudos = Rms(QLatin1String(c.archivo), {"highpass", "900"});
    const double graves = Rms(QLatin1String(c.archivo), {"lowpass", "350"});
    std::cout << c.archivo << ": RMS above 900 Hz " << agudos << ", below 350 Hz " << graves << "\n";
    EXPECT_GT(agudos + graves, 0.005) << "nothing was heard";
    if (c.bien) EXPECT_GT(agudos, 2 * graves) << "the right-answer chime is high";
    else EXPECT_GT(graves, 2 * agudos) << "the wrong-answer buzz is low";
  }
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(SonidoReal, SinArchivoDeSonidoHaySilencioYNingunMensaje) {
  ASSERT_NO_FATAL_FAILURE(ArrancarDemonio());
  ASSERT_TRUE(QFile::remove(Ruta(QStringLiteral("Zorval2.wav"))));
  Empezar(QStringLiteral("t.pre"));
  ASSERT_NO_FATAL_FAILURE(Grabar(QStringLiteral("nada.wav")));
  LeerVeredictoDespacio();
  Responder(false);
  ASSERT_NO_FATAL_FAILURE(PararGrabacion());
  EXPECT_LT(Rms(QStringLiteral("nada.wav"), {}), 0.001) << "a sound played without its file";
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  EXPECT_EQ(PreguntaEnPantalla(), 2);
  EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(SonidoReal, SinModuloDeSonidoLaSesionSigueEnSilencio) {
  ASSERT_NO_FATAL_FAILURE(ArrancarDemonio());
  plataforma->sonido = std::make_unique<SonidoQt>(runtime_.path());  // no module there
  Empezar(QStringLiteral("t.pre"));
  ASSERT_NO_FATAL_FAILURE(Grabar(QStringLiteral("nada.wav")));
  LeerVeredictoDespacio();
  Responder(true);
  ASSERT_NO_FATAL_FAILURE(PararGrabacion());
  EXPECT_LT(Rms(QStringLiteral("nada.wav"), {}), 0.001) << "a sound played without the module";
  EXPECT_EQ(PreguntaEnPantalla(), 2);
  EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(SonidoReal, SinServidorDeSonidoLaSesionSigueEnSilencio) {
  // No daemon: the socket named above does not exist.
  Empezar(QStringLiteral("t.pre"));
  for (bool bien : {true, false, true, true}) Responder(bien);
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
  EXPECT_EQ(RegistroSesion().NumPreguntas, 5);
  EXPECT_EQ(RegistroSesion().NumFallos, 1);
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_EQ(dialogos->mostrados.back(), QStringLiteral("FrmStp"));
}
}  // namespace
