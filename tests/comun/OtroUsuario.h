// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another user of the machine for the tests that run something as him (setpriv, as root): a
// user id that no account has, its own in each run, since other trees run their tests at once.
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

inline bool PuedeSerOtroUsuario() { return ::getuid() == 0 && QFile::exists(QStringLiteral("/usr/bin/setpriv")); }

inline uid_t OtroUid() {
  static const uid_t uid = [] {
    for (;;) {
      const auto u = static_cast<uid_t>(400000 + QRandomGenerator::system()->bounded(1500000));
      if (!::getpwuid(u)) return u;
    }
  }();
  return uid;
}

// The arguments of setpriv that make what follows run as that user.
inline QStringList ComoOtroUsuario() {
  const QString id = QString::number(OtroUid());
  return {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups")};
}
