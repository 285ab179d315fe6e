#pragma once
// The program over a folder of the test's choosing, and the current test re-run in a child.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/CajaTexto.h"
#include "app/FrmPr.h"
#include "comun/Banco.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "store/Temarios.h"

extern char** environ;

// The next chooser picks this entry, spelt exactly so, letter case included.
inline void ElegirTal(DialogosGuion& dialogos, const QString& nombre) {
  dialogos.acciones.push_back([nombre](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    ASSERT_NE(lista, nullptr);
    const auto hallados = lista->findItems(nombre, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_EQ(hallados.size(), 1) << nombre.toStdString();
    lista->setCurrentItem(hallados.first());
  });
}

// What the next chooser lists.
inline void Listar(DialogosGuion& dialogos, QStringList& nombres) {
  dialogos.acciones.push_back([&nombres](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    for (int i = 0; lista && i < lista->count(); ++i) nombres << lista->item(i)->text();
  });
}

// Scripted dialogs, recorded printer, real drives; with the real single-copy lock if asked.
struct Programa {
  explicit Programa(const QString& carpeta, bool conCerrojo = false) {
    plataforma = std::make_unique<Plataforma>();
    auto d = std::make_unique<DialogosGuion>();
    dialogos = d.get();
    plataforma->dialogos = std::move(d);
    plataforma->sonido = std::make_unique<SonidoRegistro>();
    plataforma->ayuda = std::make_unique<VisorAyudaRegistro>();
    auto i = std::make_unique<ImpresoraRegistro>();
    impresora = i.get();
    plataforma->impresora = std::move(i);
    plataforma->unidades = std::make_unique<UnidadesSistema>();
    plataforma->carpetaPrograma = carpeta;
    plataforma->terminar = [] { throw ProgramaTerminado{}; };
    if (conCerrojo) {
      auto instancia = std::make_shared<Instancia>(carpeta);
      plataforma->hayOtraCopia = [instancia] { return !instancia->Adquirir(); };
    }
    mod = std::make_unique<Temarios>(*plataforma);
    frm = std::make_unique<FrmPr>(*mod, *plataforma);
    cargado = frm->Form_Load();
  }
  ~Programa() {
    frm.reset();
    mod.reset();
  }

  void Elegir(const QString& nombre) { ElegirTal(*dialogos, nombre); }
  DialogosGuion* dialogos = nullptr;
  ImpresoraRegistro* impresora = nullptr;
  std::unique_ptr<Plataforma> plataforma;
  std::unique_ptr<Temarios> mod;
  std::unique_ptr<FrmPr> frm;
  bool cargado = false;
};

// The current test again in a child process, with ZORVAL_ROBUSTEZ_HIJO set (and the extra
// variables given), optionally inside its own user and mount namespace. Output goes to salida.
// prefijo: the command that starts it (for example another unshare), or none.
inline pid_t LanzarHijoCon(const std::vector<QByteArray>& prefijo, const QString& salida,
                           const std::vector<QByteArray>& variables) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<QByteArray> args = prefijo;
  args.push_back(QFile::encodeName(QCoreApplication::applicationFilePath()));
  args.push_back(QByteArray("--gtest_filter=") + info->test_suite_name() + "." + info->name());
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> entorno = variables;
  entorno.emplace_back("ZORVAL_ROBUSTEZ_HIJO=1");
  for (char** e = environ; *e; ++e) entorno.emplace_back(*e);
  std::vector<char*> envp;
  for (QByteArray& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);

  const QByteArray registro = QFile::encodeName(salida);
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 1, registro.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&acciones, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&acciones);
  return pid;
}

inline pid_t LanzarHijo(const QString& salida, const std::vector<QByteArray>& variables = {},
                        bool espacioPropio = false) {
  return LanzarHijoCon(espacioPropio ? std::vector<QByteArray>{"unshare", "-rm"} : std::vector<QByteArray>{}, salida,
                       variables);
}

inline bool EnHijo() { return qEnvironmentVariableIsSet("ZORVAL_ROBUSTEZ_HIJO"); }

inline QByteArray LeerTodo(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits for a child; its waitpid status.
inline int EsperarHijo(pid_t pid) {
  int estado = -1;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  return estado;
}

// Waits at most segundos for a child; a child still running then is killed and -1 returned,
// so that a hang fails the test instead of stopping the suite.
inline int EsperarHijoHasta(pid_t pid, int segundos) {
  for (int i = 0; i < segundos * 20; ++i) {
    int estado = 0;
    const pid_t r = ::waitpid(pid, &estado, WNOHANG);
    if (r == pid) return estado;
    if (r < 0 && errno != EINTR) return -1;
    ::usleep(50000);
  }
  ::kill(pid, SIGKILL);
  EsperarHijo(pid);
  return -1;
}

inline bool HayEspaciosDeUsuario() { return std::system("unshare -rm true >/dev/null 2>&1") == 0; }

// A syllabus of n questions "Pregunta k" with the answers "Correcta", "Falsa uno", "Falsa dos".
inline void Temario(const QString& ruta, int n) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (int k = 1; k <= n; ++k)
    f.write(Pregunta(QStringLiteral("Pregunta %1").arg(k), QStringLiteral("Correcta"), QStringLiteral("Falsa uno"),
                     QStringLiteral("Falsa dos"))
                .ABytes());
}

// Types a name into the name dialog that opens next and accepts it.
inline void Nombrar(DialogosGuion& dialogos, const QString& nombre) {
  dialogos.acciones.push_back([nombre](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("CuaT"))->setText(nombre);
    d.findChild<QPushButton*>(QStringLiteral("CmdAcep"))->click();
  });
}

// Fills the four boxes of the editing window as typed.
inline void Teclear(FrmPr& frm, const QString& pregunta, const QString& correcta, const QString& falsa1,
                    const QString& falsa2) {
  const QString textos[] = {pregunta, correcta, falsa1, falsa2};
  CajaTexto* cajas[] = {Control<CajaTexto>(frm, "TxbPe"), TxbRe(frm)[0], TxbRe(frm)[1], TxbRe(frm)[2]};
  for (int i = 0; i < 4; ++i) {
    cajas[i]->clear();
    cajas[i]->insertPlainText(textos[i]);
  }
}
