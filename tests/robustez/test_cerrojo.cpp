// The single-copy lock against what a crash, a power cut or another computer leaves, and
// against real copies started together.
#include <QTemporaryDir>
#include <chrono>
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
#include "catalogue/Catalogo.h"

namespace {
bool Existe(const QString& ruta) { return QFileInfo::exists(ruta); }

// Waits up to segundos for cond.
template <class F>
bool Esperar(F cond, int segundos) {
  for (int i = 0; i < segundos * 50; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}

// A lock file no live copy of this computer holds never keeps the program shut, and the copy
// that starts holds the lock for real: a second one is refused.
TEST(Cerrojo, UnCerrojoQueNadieSostieneNoCierraElPaso) {
  QTemporaryDir fuera;
  const struct {
    const char* caso;
    std::function<void(const QString& cerrojo)> dejar;
  } casos[] = {
      {"vacío, de un corte de luz", [](const QString& c) { Escribir(c, ""); }},
      {"con basura", [](const QString& c) { Escribir(c, QByteArray("\xff\x00zz\n\n\x01", 7)); }},
      {"de otro equipo, con un número de proceso vivo aquí",
       [](const QString& c) { Escribir(c, "1\nzorval\notro-equipo-que-no-es-este\n"); }},
      {"una carpeta con ese nombre", [](const QString& c) { ASSERT_TRUE(QDir().mkdir(c)); }},
      {"un enlace a otro sitio", [&](const QString& c) {
         const QByteArray destino = QFile::encodeName(fuera.filePath("cerrojo"));
         ASSERT_EQ(::symlink(destino.constData(), QFile::encodeName(c).constData()), 0);
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    QTemporaryDir carpeta;
    c.dejar(carpeta.filePath(".zorval.lock"));
    Programa primera(carpeta.path(), true);
    EXPECT_TRUE(primera.cargado);
    Programa segunda(carpeta.path(), true);
    EXPECT_FALSE(segunda.cargado);
    ASSERT_FALSE(segunda.dialogos->mensajes.empty());
    EXPECT_EQ(segunda.dialogos->mensajes.back().texto, Texto(35));
  }
  EXPECT_FALSE(Existe(fuera.filePath("cerrojo"))) << "the lock was made through the link";
}

// The children of the next test: each starts a copy when told, says whether it started, and
// stays alive until told to end.
void Hijo() {
  const QString d = qEnvironmentVariable("ZORVAL_CERROJO_DIR");
  const QString yo = qEnvironmentVariable("ZORVAL_CERROJO_N");
  ASSERT_TRUE(Esperar([&] { return Existe(d + "/adelante"); }, 30));
  Programa p(d + "/programa", true);
  Escribir(d + "/hijo" + yo + ".tmp", p.cargado ? "1" : "0");
  ::rename(QFile::encodeName(d + "/hijo" + yo + ".tmp").constData(), QFile::encodeName(d + "/hijo" + yo).constData());
  Esperar([&] { return Existe(d + "/fin"); }, 60);
}

// Real processes: six copies started at the same instant give exactly one program; while it
// lives no other starts; once it is killed the next one does.
TEST(Cerrojo, SeisCopiasALaVezDanUnaYLaMuertaNoCierraElPaso) {
  if (EnHijo()) return Hijo();
  QTemporaryDir d;
  ASSERT_TRUE(QDir().mkpath(d.filePath("programa")));
  constexpr int kCopias = 6;
  std::vector<pid_t> hijos;
  for (int i = 0; i < kCopias; ++i) {
    const pid_t pid = LanzarHijo(d.filePath("salida.txt"), {"ZORVAL_CERROJO_DIR=" + QFile::encodeName(d.path()),
                                                            "ZORVAL_CERROJO_N=" + QByteArray::number(i)});
    ASSERT_GT(pid, 0);
    hijos.push_back(pid);
  }
  Escribir(d.filePath("adelante"), "");
  const bool todos = Esperar([&] {
    for (int i = 0; i < kCopias; ++i)
      if (!Existe(d.filePath(QStringLiteral("hijo%1").arg(i)))) return false;
    return true;
  }, 60);
  int arrancadas = 0;
  pid_t viva = -1;
  for (int i = 0; i < kCopias; ++i)
    if (Contenido(d.filePath(QStringLiteral("hijo%1").arg(i))) == "1") {
      ++arrancadas;
      viva = hijos[i];
    }
  EXPECT_TRUE(todos) << Contenido(d.filePath("salida.txt")).toStdString();
  EXPECT_EQ(arrancadas, 1);

  // The one that started is alive and holds the lock: this process is refused too.
  {
    Programa otra(d.filePath("programa"), true);
    EXPECT_FALSE(otra.cargado);
  }
  // It dies without cleaning up; its lock goes with it.
  if (viva > 0) ::kill(viva, SIGKILL);
  Escribir(d.filePath("fin"), "");
  for (const pid_t pid : hijos) EXPECT_GE(EsperarHijoHasta(pid, 30), 0);
  Programa despues(d.filePath("programa"), true);
  EXPECT_TRUE(despues.cargado);
}
}  // namespace
