// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way a test runs itself again in a child process, and waits for it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "comun/Archivos.h"

// The current test again in a child process, with ZORVAL_PRUEBA_HIJO set (and the extra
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
  entorno.emplace_back("ZORVAL_PRUEBA_HIJO=1");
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

// Whether this machine lets a test make its own user and mount namespace.
inline bool HayEspaciosDeUsuario() { return std::system("unshare -rm true >/dev/null 2>&1") == 0; }

inline bool EnHijo() { return qEnvironmentVariableIsSet("ZORVAL_PRUEBA_HIJO"); }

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
