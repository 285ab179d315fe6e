// SPDX-License-Identifier: GPL-3.0-or-later
// A full backup of N syllabi to a real drive, beside `cp -a` of the same files followed by one
// `sync -f` of the drive, whole process against whole process (ours starts Qt, reads the
// folder, copies and ends): time and peak memory of each, a first backup onto an empty drive
// and a second one that replaces every copy. The drives are an ext4 image on a loop device
// and a FAT image through FUSE (fusefat: this kernel may have no FAT driver), both mounted in
// a mount namespace of the bench's own (as root). Each measurement runs in a process of its
// own; the pairs are interleaved and the median of the rounds is printed.
//
//   build/bench/copia_completa [N ...]      (default: 1000 10000)
//   ZORVAL_BANCO_FAT=1 build/bench/copia_completa 100   (also FAT, up to 100 syllabi)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backup/Copia.h"
#include "platform/Dialogos.h"
#include "platform/Plataforma.h"
#include "platform/UnidadesSistema.h"
#include "store/Temarios.h"

extern char** environ;

namespace {
// ZORVAL_BANCO_RONDAS sets the number of rounds (5).
int Rondas() {
  return qEnvironmentVariableIntValue("ZORVAL_BANCO_RONDAS") > 0 ? qEnvironmentVariableIntValue("ZORVAL_BANCO_RONDAS")
                                                                 : 5;
}

// Answers as a user who wants drive A: and has a diskette in it; counts any other message.
class DialogosDeBanco : public Dialogos {
 public:
  int otros = 0;
  int MsgBox(const QString&, int) override {
    ++otros;
    return 1;
  }
  QString InputBox(const QString&, const QString&) override { return QStringLiteral("A"); }
  void Mostrar(QDialog&) override {}
};

struct Medida {
  double segundos = 0;
  long picoKB = 0;
};

// Runs argv, waits; its wall time and peak resident memory. GNU time starts it, so that what
// this process holds is not counted as the child's (a spawned child's peak starts from its
// parent's size).
Medida Correr(std::vector<std::string> args, const std::string& pico, const std::vector<std::string>& entorno = {}) {
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", pico});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(entorno);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  QElapsedTimer reloj;
  reloj.start();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  QFile f(QString::fromStdString(pico));
  Medida m{reloj.nsecsElapsed() / 1e9, f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : -1};
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return m;
}

// The child: one full backup of carpeta to ZORVAL_UNIDAD_A, as the menu command runs it.
// Writes the time of the backup alone (not the process's start) to tiempo.
int CopiarComoElPrograma(int argc, char** argv, const QString& carpeta, const char* tiempo) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Plataforma p;
  auto dialogos = std::make_unique<DialogosDeBanco>();
  DialogosDeBanco* d = dialogos.get();
  p.dialogos = std::move(dialogos);
  p.unidades = std::make_unique<UnidadesSistema>();
  p.terminar = [] { std::_Exit(3); };
  Temarios mod(p);
  mod.RutaApl = carpeta + QLatin1Char('/');
  Copia copia(nullptr, mod, p.dialogos, p.unidades);
  QElapsedTimer reloj;
  reloj.start();
  copia.MenCopTot_Click();
  const double segundos = reloj.nsecsElapsed() / 1e9;
  if (FILE* f = std::fopen(tiempo, "w")) {
    std::fprintf(f, "%.6f\n", segundos);
    std::fclose(f);
  }
  // The diskette prompt is the one message a backup without trouble shows.
  return d->otros == 1 ? 0 : 2;
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr int kMaxFat = 100;

// The drives, mounted at base/ext4 and base/fat inside a namespace; then this bench again there.
int EnEspacioPropio(char** argv) {
  const std::string base = "/tmp/zorval-banco-copia-" + std::to_string(::getpid());
  const std::string guion = R"(B=$ZORVAL_BANCO_BASE
mkdir -p "$B" && mount -t tmpfs -o size=1200m tmpfs "$B"
mkdir "$B/ext4" "$B/fat" "$B/fuente"
truncate -s 400M "$B/ext4.img" && mkfs.ext4 -q -F "$B/ext4.img" && mount -o loop "$B/ext4.img" "$B/ext4"
rmdir "$B/ext4/lost+found"
mkfs.fat -F 32 -C "$B/fat.img" 131072 >/dev/null
setpriv --pdeathsig KILL fusefat -f -o rw+ "$B/fat.img" "$B/fat" >/dev/null 2>&1 &
for i in $(seq 100); do grep -q " $B/fat .* - fuse" /proc/self/mountinfo && break; sleep 0.05; done
"$0" "$@"; e=$?
umount "$B/fat" "$B/ext4" "$B"; rmdir "$B"
exit $e)";
  std::vector<std::string> args{"unshare", "-m", "sh", "-c", guion};
  for (char** a = argv; *a; ++a) args.emplace_back(*a);
  std::vector<char*> v;
  for (std::string& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  ::setenv("ZORVAL_BANCO_BASE", base.c_str(), 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "unshare", nullptr, nullptr, v.data(), environ) != 0) {
    std::perror("unshare");
    return 1;
  }
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  ::rmdir(base.c_str());  // the mount point, left when the run was stopped
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 1;
}

// Empties a drive's folder and puts what that left to write on the drive, unmeasured.
void Vaciar(const QString& carpeta) {
  for (const QString& n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden)) QFile::remove(carpeta + '/' + n);
  QByteArray ruta = QFile::encodeName(carpeta);
  const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--hijo")
    return CopiarComoElPrograma(argc, argv, QString::fromLocal8Bit(argv[2]), argv[3]);
  if (qEnvironmentVariableIsEmpty("ZORVAL_BANCO_DENTRO")) {
    ::setenv("ZORVAL_BANCO_DENTRO", "1", 1);
    return EnEspacioPropio(argv);
  }
  std::vector<int> tamanos;
  for (int i = 1; i < argc; ++i) tamanos.push_back(std::atoi(argv[i]));
  if (tamanos.empty()) tamanos = {1000, 10000};

  const std::string yo = QFile::decodeName(QByteArray(argv[0])).toStdString();
  const QString base = qEnvironmentVariable("ZORVAL_BANCO_BASE");
  std::printf("%-7s %-5s %-6s %10s %10s %7s %10s %10s\n", "N", "drive", "backup", "cp+sync ms", "ours ms", "ratio",
              "cp KB", "ours KB");
  for (int n : tamanos) {
    const QString fuente = base + QStringLiteral("/fuente");
    QDir(fuente).removeRecursively();
    QDir().mkpath(fuente);
    const QByteArray registro(2400, ' ');
    for (int i = 0; i < n; ++i) {
      QFile f(QStringLiteral("%1/temario-%2.pre").arg(fuente).arg(i, 5, 10, QLatin1Char('0')));
      if (!f.open(QIODevice::WriteOnly) || f.write(registro) != registro.size()) return 1;
    }
    for (const char* unidad : {"ext4", "fat"}) {
      // fusefat takes longer for each file the folder holds (cp -a of 1,000 files: minutes), and
      // far longer for files made and removed again: only when asked.
      if (std::string(unidad) == "fat" && (n > kMaxFat || qEnvironmentVariableIsEmpty("ZORVAL_BANCO_FAT"))) continue;
      const QString drive = base + QLatin1Char('/') + QLatin1String(unidad);
      const QString copiaCp = drive + QStringLiteral("/cp"), nuestra = drive + QStringLiteral("/nuestra");
      QDir().mkpath(copiaCp);
      QDir().mkpath(nuestra);
      // FAT keeps no owners: cp -a says so for every file, and copies them all.
      const std::vector<std::string> cp{"sh", "-c", "cp -a \"$0\"/. \"$1\" 2>/dev/null; sync -f \"$1\"",
                                        QFile::encodeName(fuente).toStdString(),
                                        QFile::encodeName(copiaCp).toStdString()};
      const std::string tiempo = QFile::encodeName(base + QStringLiteral("/tiempo")).toStdString();
      const std::vector<std::string> nuestraArgs{yo, "--hijo", QFile::encodeName(fuente).toStdString(), tiempo};
      const std::string pico = QFile::encodeName(base + QStringLiteral("/pico")).toStdString();
      const std::vector<std::string> entorno{"ZORVAL_UNIDAD_A=" + QFile::encodeName(nuestra).toStdString()};

      // [0] onto an empty drive, [1] again onto the same drive, every copy replaced.
      std::vector<double> tCp[2], tNuestra[2];
      long pCp[2] = {0, 0}, pNuestra[2] = {0, 0};
      for (int r = 0; r < Rondas(); ++r) {
        Vaciar(copiaCp);
        Vaciar(nuestra);
        for (int vez = 0; vez < 2; ++vez) {
          const Medida c = Correr(cp, pico);
          const Medida o = Correr(nuestraArgs, pico, entorno);
          tCp[vez].push_back(c.segundos);
          tNuestra[vez].push_back(o.segundos);
          pCp[vez] = std::max(pCp[vez], c.picoKB);
          pNuestra[vez] = std::max(pNuestra[vez], o.picoKB);
        }
        for (const QString& d : {copiaCp, nuestra})
          if (QDir(d).entryList(QDir::Files | QDir::Hidden).size() != n) {
            std::fprintf(stderr, "%s does not hold %d copies\n", qPrintable(d), n);
            return 1;
          }
      }
      for (int vez = 0; vez < 2; ++vez) {
        const double c = Mediana(tCp[vez]) * 1000, o = Mediana(tNuestra[vez]) * 1000;
        std::printf("%-7d %-5s %-6s %10.1f %10.1f %6.2fx %10ld %10ld\n", n, unidad, vez == 0 ? "first" : "again", c, o,
                    o / c, pCp[vez], pNuestra[vez]);
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
