// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backups onto real drives made for one test: each case runs twice. Outside, it starts a
// namespace of its own, where a shell mounts what the case needs and runs the case again;
// inside, the body does the work. Nothing outside the namespace sees its mounts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "comun/Archivos.h"
#include "comun/Hijo.h"

// Runs this test again under `unshare ARGS sh -ec guion`; $D is an empty folder for the drive.
// -rm gives a user namespace too; -m alone keeps the real root, which loop devices need.
// Fails, never skips, when the namespace or the mount cannot be made.
inline void CorrerEnEspacio(const QString& guion, const QByteArray& opciones = "-rm") {
  QTemporaryDir d, registro;
  ASSERT_TRUE(d.isValid() && registro.isValid());
  const QString salida = registro.filePath(QStringLiteral("salida"));
  const pid_t hijo = LanzarHijoCon({"unshare", opciones, "sh", "-ec", (guion + "\nexec \"$0\" \"$@\"").toUtf8()},
                                   salida, {QFile::encodeName(QStringLiteral("D=") + d.path())});
  ASSERT_GT(hijo, 0) << "unshare cannot be started";
  const int estado = EsperarHijoHasta(hijo, 120);
  const std::string texto = Contenido(salida).toStdString();
  ASSERT_NE(estado, -1) << "the run inside the namespace did not end\n" << texto;
  ASSERT_TRUE(WIFEXITED(estado)) << texto;
  EXPECT_EQ(WEXITSTATUS(estado), 0) << "namespace, mount or test failed:\n" << texto;
  EXPECT_NE(texto.find("[  PASSED  ] 1 test."), std::string::npos) << texto;
}

// A FAT image of its own (kib KiB) on a memory file system, mounted through FUSE at $D/m (the
// kernel here may have no FAT driver). The FUSE server dies with the test that runs after it,
// and the mount with the namespace, whatever the test does.
inline QString GuionFat(int kib = 4096) {
  return QStringLiteral(R"(mount -t tmpfs -o size=16m tmpfs "$D"
mkdir "$D/m"
mkfs.fat -C "$D/fat.img" %1 >/dev/null
setpriv --pdeathsig KILL fusefat -f -o rw+ "$D/fat.img" "$D/m" >/dev/null 2>&1 &
for i in $(seq 200); do grep -q " $D/m .* - fuse" /proc/self/mountinfo && break; sleep 0.05; done
grep -q " $D/m .* - fuse" /proc/self/mountinfo
export ZORVAL_UNIDAD_A="$D/m")")
      .arg(kib);
}
