// SPDX-License-Identifier: GPL-3.0-or-later
// The program killed at random moments while it saves question after question.
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "store/Autoria.h"
#include "study/Estudio.h"

namespace {
constexpr int kTemarios = 26 * 26 * 26;  // far more than a child can fill before it is killed

QString Nombre(int j) {
  QString letras;
  for (int i = 0; i < 3; ++i, j /= 26) letras.prepend(QChar(u'a' + j % 26));
  return QStringLiteral("Temario ") + letras;
}
// Question k (from 1) of syllabus j, long enough that records straddle pages.
RegPregunta Esperada(int j, int k) {
  const QString marca = QStringLiteral(" %1.%2 ").arg(j).arg(k);
  return Pregunta(QStringLiteral("Pregunta") + marca.repeated(40), QStringLiteral("Correcta") + marca.repeated(30),
                  QStringLiteral("Falsa uno") + marca, QStringLiteral("Falsa dos") + marca.repeated(50));
}

// The child: starts (the lock of a killed copy must not stop it), then fills syllabus after
// syllabus through the real commands, going on where the last copy was killed.
void Guardar(const QString& carpeta) {
  Programa p(carpeta, true);
  ASSERT_TRUE(p.cargado) << "another copy seemed to run";
  for (int j = 0; j < kTemarios; ++j) {
    const QString archivo = Nombre(j) + QStringLiteral(".pre");
    const qint64 hechas = QFileInfo(QDir(carpeta).filePath(archivo)).size() / LongRegistro;
    if (hechas >= MaxPreg) continue;
    if (hechas == 0 && !QFile::exists(QDir(carpeta).filePath(archivo))) {
      Nombrar(*p.dialogos, Nombre(j));
      Control<QAction>(*p.frm, "MenCT")->trigger();
    } else {
      p.Elegir(archivo);
      Control<QAction>(*p.frm, "MenAp")->trigger();
    }
    ASSERT_EQ(p.frm->ModoActual(), Modo::Edicion);
    for (int k = static_cast<int>(hechas) + 1; k <= MaxPreg; ++k) {
      const RegPregunta r = Esperada(j, k);
      Teclear(*p.frm, SinBlancos(r.Enunciado), SinBlancos(r.Correcta), SinBlancos(r.Falsa1), SinBlancos(r.Falsa2));
      Control<QPushButton>(*p.frm, "CmdGuaPre")->click();
    }
    ASSERT_EQ(p.frm->ModoActual(), Modo::Reposo);
  }
}

// Every syllabus before the last is full; each holds only the right records, in order, and
// at most part of one more, which counts for nothing. Returns the whole records found.
int Comprobar(const QString& carpeta) {
  const QStringList archivos = QDir(carpeta).entryList({QStringLiteral("*.pre")}, QDir::Files, QDir::Name);
  int registros = 0;
  for (int j = 0; j < archivos.size(); ++j) {
    SCOPED_TRACE(archivos[j].toStdString());
    EXPECT_EQ(archivos[j], Nombre(j) + QStringLiteral(".pre"));
    const QByteArray datos = Contenido(QDir(carpeta).filePath(archivos[j]));
    const int n = static_cast<int>(datos.size() / LongRegistro);
    if (j + 1 < archivos.size()) {
      EXPECT_EQ(datos.size(), MaxPreg * LongRegistro);
    }
    EXPECT_LE(n, MaxPreg);
    for (int k = 1; k <= n; ++k)
      EXPECT_EQ(datos.mid((k - 1) * LongRegistro, LongRegistro), Esperada(j, k).ABytes()) << "record " << k;
    registros += n;
  }
  return registros;
}

TEST(Matar, MatarAlGuardarDejaRegistrosEnterosYElSiguienteArranqueFunciona) {
  if (EnHijo()) {
    Guardar(qEnvironmentVariable("ZORVAL_CARPETA_MATAR"));
    return;
  }
  QTemporaryDir carpeta;
  const QString programa = carpeta.filePath(QStringLiteral("programa"));
  ASSERT_TRUE(QDir().mkpath(programa));
  const auto semilla = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  SCOPED_TRACE(testing::Message() << "seed " << semilla);
  std::mt19937 azar(semilla);
  const QString salida = carpeta.filePath(QStringLiteral("salida.txt"));
  int muertes = 0, registros = 0;
  for (int vuelta = 0; vuelta < 60 && (muertes < 12 || registros < 40); ++vuelta) {
    const pid_t pid = LanzarHijo(salida, {"ZORVAL_CARPETA_MATAR=" + QFile::encodeName(programa)});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(50, 400)(azar)));
    ::kill(pid, SIGKILL);
    const int estado = EsperarHijo(pid);
    if (WIFSIGNALED(estado)) {
      ++muertes;
    } else {
      ADD_FAILURE() << "the child ended by itself: " << Contenido(salida).toStdString();
    }
    registros = Comprobar(programa);
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GE(muertes, 12);
  EXPECT_GE(registros, 40) << "too few saves were made to tell";

  // A fresh start takes over the dead copy's lock and reads what was saved.
  Programa p(programa, true);
  ASSERT_TRUE(p.cargado);
  p.Elegir(Nombre(0) + QStringLiteral(".pre"));
  p.Disparar("MenSes");
  EXPECT_EQ(Control<CajaTexto>(*p.frm, "TxbPe")->Texto(), Esperada(0, 1).Enunciado);
}
}  // namespace
