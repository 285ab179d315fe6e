// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <cstdlib>

#include "platform/CarpetaPrivada.h"

namespace {
bool MismoArchivo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What a lock file of the program holds: nothing yet, or the process number, "zorval" and the
// computer's name, a line each. A file with anything else, or with another name elsewhere (a
// hard link), is someone's file and is never written into.
bool EsUnCerrojo(int fd, const struct stat& st) {
  if (st.st_nlink != 1) return false;
  if (st.st_size == 0) return true;
  if (st.st_size > 512) return false;
  char b[513];
  const ssize_t n = ::pread(fd, b, sizeof b, 0);
  if (n != st.st_size) return false;
  const QList<QByteArray> lineas = QByteArray(b, n).split('\n');
  bool numero = false;
  if (lineas.size() != 4 || !lineas[3].isEmpty() || lineas[1] != "zorval") return false;
  lineas[0].toLongLong(&numero);
  return numero;
}
}  // namespace

Instancia::Instancia(const QString& carpetaPrograma) : carpeta_(carpetaPrograma) {}

Instancia::~Instancia() { Soltar(); }

Instancia::Resultado Instancia::Intentar(const QByteArray& ruta, int& salida, bool aceptarAjeno) {
  const auto ajeno = [aceptarAjeno](const struct stat& st) {
    return !S_ISREG(st.st_mode) || (st.st_uid != ::geteuid() && !aceptarAjeno);
  };
  for (int intento = 0; intento < 16; ++intento) {
    // Nothing but a regular file is opened: a FIFO or a device at the name is never touched.
    struct stat antes {};
    if (::lstat(ruta.constData(), &antes) == 0 && ajeno(antes)) return Resultado::Ajeno;
    // Never through a link: the lock is made in its own folder or not at all.
    int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // A lock file this user may not write (a shared or read-only folder) can still be locked.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
      fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP || errno == EISDIR ? Resultado::Ajeno : Resultado::NoSePuede;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || ajeno(st)) {
      ::close(fd);
      return Resultado::Ajeno;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      ::close(fd);
      return e == EWOULDBLOCK ? Resultado::Ocupado : Resultado::NoSePuede;
    }
    // Read only once locked: a running copy may be writing its own text meanwhile.
    if (!EsUnCerrojo(fd, st)) {
      ::close(fd);
      return Resultado::Ajeno;
    }
    // The copy that held it may have removed the file between the open and the lock, and
    // another may have made a new one since: then this lock is on a file no one else can
    // find, and the look-up starts again.
    struct stat ahora {};
    if (::lstat(ruta.constData(), &ahora) != 0 || !MismoArchivo(ahora, st)) {
      ::close(fd);
      continue;
    }
    salida = fd;
    return Resultado::Tomado;
  }
  return Resultado::NoSePuede;
}

Instancia::Resultado Instancia::Tomar(const QByteArray& ruta, int& salida) {
  const Resultado r = Intentar(ruta, salida, false);
  if (r != Resultado::Ajeno) return r;
  // Another user's lock file is held while it is replaced, so that no copy takes it meanwhile;
  // one that a running copy holds is that copy's.
  int suyo = -1;
  const Resultado comoEsta = Intentar(ruta, suyo, true);
  if (comoEsta == Resultado::Ocupado) return Resultado::Ocupado;
  if (Sustituir(ruta, salida)) {
    if (suyo >= 0) ::close(suyo);
    return Resultado::Tomado;
  }
  // A folder this user cannot change: the lock stays on the file that is there.
  if (comoEsta == Resultado::Tomado) {
    salida = suyo;
    return Resultado::Tomado;
  }
  return Resultado::NoSePuede;
}

// Its process number first, as tools that look for a running copy read it.
void Instancia::Anotar(int fd) {
  const QByteArray contenido =
      QByteArray::number(::getpid()) + "\nzorval\n" + QSysInfo::machineHostName().toUtf8() + "\n";
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) return;
  // Written over the old text, and cut only where that was longer: emptying the file first
  // costs a journal commit on every start.
  struct stat st {};
  if (::pwrite(fd, contenido.constData(), contenido.size(), 0) == contenido.size() && ::fstat(fd, &st) == 0 &&
      st.st_size > contenido.size()) {
    [[maybe_unused]] const int r = ::ftruncate(fd, contenido.size());
  }
}

bool Instancia::Adquirir() {
  if (fd_ >= 0 || privado_ >= 0) return true;
  // Hidden, so the chooser never lists it.
  const QByteArray ruta = QFile::encodeName(QDir(carpeta_).filePath(QStringLiteral(".zorval.lock")));
  int fd = -1;
  switch (Tomar(ruta, fd)) {
    case Resultado::Tomado:
      fd_ = fd;
      ruta_ = ruta;
      Anotar(fd_);
      break;
    case Resultado::Ocupado: return false;
    case Resultado::NoSePuede:
    case Resultado::Ajeno: break;
  }
  if (const QString privada = CarpetaPrivada(); !privada.isEmpty()) {
    const QByteArray suya = QFile::encodeName(privada) + "/zorval-" + ClaveDeCarpeta(carpeta_) + ".lock";
    fd = -1;
    switch (Tomar(suya, fd)) {
      case Resultado::Tomado:
        privado_ = fd;
        rutaPrivada_ = suya;
        break;
      // A copy of this user's runs, whatever was done meanwhile to the name in the program folder.
      case Resultado::Ocupado: Soltar(); return false;
      case Resultado::NoSePuede:
      case Resultado::Ajeno: break;
    }
  }
  if (fd_ >= 0) Vigilar();
  return true;  // nowhere to keep a lock: do not refuse to start
}

bool Instancia::NombreEsNuestro() const {
  struct stat nuestro {
  }, nombre{};
  return fd_ >= 0 && ::fstat(fd_, &nuestro) == 0 && ::lstat(ruta_.constData(), &nombre) == 0 &&
         MismoArchivo(nuestro, nombre);
}

// Something that is not a lock file of this user's (a link, a FIFO, a folder, another user's
// file, a file of the user's that is not a lock) has the name: a new lock file of ours, locked
// before it has the name, is put in its place in one step. A folder cannot be renamed over, and
// a regular file that is not a lock holds someone's data: those are first set aside under a
// hidden name of their own.
bool Instancia::Sustituir(const QByteArray& ruta, int& salida) {
  QByteArray plantilla = ruta + ".XXXXXX";
  const int fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool hecho = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fchmod(fd, 0644) == 0;
  const auto apartar = [&ruta] {
    const QByteArray apartado = ruta + ".apartado-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    struct stat hay {};
    return ::lstat(apartado.constData(), &hay) != 0 && ::rename(ruta.constData(), apartado.constData()) == 0;
  };
  struct stat hay {};
  if (hecho && ::lstat(ruta.constData(), &hay) == 0 && S_ISREG(hay.st_mode)) {
    const int viejo = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool cerrojo = viejo >= 0 && ::fstat(viejo, &st) == 0 && MismoArchivo(st, hay) && EsUnCerrojo(viejo, st);
    if (viejo >= 0) ::close(viejo);
    if (!cerrojo) hecho = apartar();
  }
  for (int intento = 0; hecho && intento < 4; ++intento) {
    if (::rename(plantilla.constData(), ruta.constData()) == 0) {
      salida = fd;
      return true;
    }
    if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST) break;
    if (!apartar()) break;
  }
  const int e = errno;
  ::unlink(plantilla.constData());
  ::close(fd);
  errno = e;
  return false;
}

void Instancia::Revisar() {
  if (fd_ < 0 || NombreEsNuestro()) {
    if (reintento_) reintento_->stop();
    return;
  }
  int fd = -1;
  switch (Tomar(ruta_, fd)) {
    case Resultado::Tomado: break;
    // Another process holds what is at the name now: ours stays as it is, and the name is
    // looked at again until it can be taken back. Letting go of a lock changes nothing in the
    // folder, so this is not left to the folder's watch.
    case Resultado::Ocupado:
    case Resultado::NoSePuede:
    case Resultado::Ajeno:
      if (!reintento_) {
        reintento_ = std::make_unique<QTimer>();
        reintento_->setInterval(kReintentoMs);
        QObject::connect(reintento_.get(), &QTimer::timeout, [this] { Revisar(); });
      }
      if (!reintento_->isActive()) reintento_->start();
      return;
  }
  if (reintento_) reintento_->stop();
  ::close(fd_);
  fd_ = fd;
  Anotar(fd_);
}

void Instancia::Vigilar() {
  if (vigia_ >= 0) return;
  vigia_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (vigia_ < 0) return;
  const qsizetype barra = ruta_.lastIndexOf('/');
  const QByteArray carpeta = barra <= 0 ? QByteArray("/") : ruta_.left(barra);
  if (::inotify_add_watch(vigia_, carpeta.constData(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE) < 0) {
    ::close(vigia_);
    vigia_ = -1;
    return;
  }
  aviso_ = std::make_unique<QSocketNotifier>(vigia_, QSocketNotifier::Read);
  QObject::connect(aviso_.get(), &QSocketNotifier::activated, [this] {
    alignas(inotify_event) char b[4096];
    while (::read(vigia_, b, sizeof b) > 0) {
    }
    Revisar();
  });
}

void Instancia::Soltar() {
  aviso_.reset();
  reintento_.reset();
  if (vigia_ >= 0) ::close(vigia_);
  vigia_ = -1;
  // Only while the name is still ours, and while still locked, so no one takes the name in
  // between: a file another copy put there and holds is that copy's lock.
  if (fd_ >= 0) {
    if (NombreEsNuestro()) ::unlink(ruta_.constData());
    ::close(fd_);
    fd_ = -1;
  }
  if (privado_ >= 0) {
    struct stat nuestro {
    }, nombre{};
    if (::fstat(privado_, &nuestro) == 0 && ::lstat(rutaPrivada_.constData(), &nombre) == 0 &&
        MismoArchivo(nuestro, nombre))
      ::unlink(rutaPrivada_.constData());
    ::close(privado_);
    privado_ = -1;
  }
}
