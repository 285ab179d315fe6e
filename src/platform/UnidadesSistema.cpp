#include "platform/UnidadesSistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <vector>

#include "formato/Carpeta.h"
#include "formato/Errores.h"

namespace {
// Closes a descriptor once, keeping errno of the failure that is being reported.
void CerrarCallado(int& fd) {
  if (fd < 0) return;
  const int guardado = errno;
  ::close(fd);
  errno = guardado;
  fd = -1;
}

void EscribirTodo(int fd, const char* datos, ssize_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, datos, static_cast<size_t>(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      LanzarDesdeErrno(errno);
    }
    datos += w;
    n -= w;
  }
}

// ".zorval-copia-", sixteen small hex digits, ".tmp": a name no user gives a file.
constexpr char kPrefijoTemporal[] = ".zorval-copia-";
constexpr char kSufijoTemporal[] = ".tmp";

QByteArray NombreTemporal() {
  return kPrefijoTemporal + QByteArray::number(QRandomGenerator::global()->generate64() | (1ULL << 63), 16) +
         kSufijoTemporal;
}

// The key under which letter case is ignored; names that do not decode are keyed by their bytes.
QString Clave(const QByteArray& bytes) {
  const QString texto = QFile::decodeName(bytes);
  if (QFile::encodeName(texto) == bytes) return texto.toCaseFolded();
  return QStringLiteral("\x01") + QString::fromLatin1(bytes);
}

bool TerminaEnPre(const QByteArray& n) { return n.size() > 4 && n.right(4).toLower() == ".pre"; }

// An entry of /proc/self/mountinfo.
struct Montaje {
  QByteArray punto, tipo, fuente;
  unsigned mayor = 0, menor = 0;
};

// Undoes the octal escapes (\040 for a blank) of the mount table.
QByteArray SinEscapes(const QByteArray& s) {
  QByteArray r;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      bool ok = false;
      const int v = s.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        r += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

std::vector<Montaje> LeerMontajes() {
  std::vector<Montaje> r;
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return r;
  for (const QByteArray& linea : f.readAll().split('\n')) {
    const QList<QByteArray> campos = linea.split(' ');
    const qsizetype guion = campos.indexOf("-");
    if (campos.size() < 5 || guion < 0 || guion + 2 >= campos.size()) continue;
    Montaje m;
    const QList<QByteArray> numeros = campos[2].split(':');
    if (numeros.size() != 2) continue;
    m.mayor = numeros[0].toUInt();
    m.menor = numeros[1].toUInt();
    m.punto = SinEscapes(campos[4]);
    m.tipo = campos[guion + 1];
    m.fuente = SinEscapes(campos[guion + 2]);
    r.push_back(m);
  }
  return r;
}

QByteArray LeerLinea(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// A medium one takes away: a USB or memory-card device, a disk the kernel marks removable, or
// an image file the user mounted (a loop device). Not the machine's own disks, and nothing
// without a block device (memory, network and system file systems).
bool EsExtraible(const Montaje& m) {
  dev_t dispositivo = makedev(m.mayor, m.menor);
  struct stat st {};
  if (m.fuente.startsWith("/dev/") && ::stat(m.fuente.constData(), &st) == 0 && S_ISBLK(st.st_mode))
    dispositivo = st.st_rdev;
  const QString sys = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(dispositivo)).arg(minor(dispositivo)))
                          .canonicalFilePath();
  if (sys.isEmpty()) return false;
  if (sys.contains(QLatin1String("/usb")) || sys.contains(QLatin1String("/mmc"))) return true;
  if (sys.contains(QLatin1String("/virtual/block/loop"))) return true;
  const QString disco = QFileInfo::exists(sys + QLatin1String("/partition")) ? QFileInfo(sys).path() : sys;
  return LeerLinea(disco + QLatin1String("/removable")) == "1";
}

QByteArray NombreDeUsuario() {
  if (const passwd* p = ::getpwuid(::geteuid())) return QByteArray(p->pw_name);
  return qgetenv("USER");
}

// One backup onto one drive folder.
class DestinoSistema : public DestinoCopia {
 public:
  DestinoSistema(QString letra, const QStringList& temarios) : letra_(std::move(letra)) {
    QHash<QString, int> cuantos;
    for (const QString& t : temarios) ++cuantos[Clave(::Carpeta::Nativo(t))];
    for (auto i = cuantos.cbegin(); i != cuantos.cend(); ++i)
      if (i.value() > 1) gemelos_.insert(i.key());
    Leer();
  }
  ~DestinoSistema() override { CerrarCallado(carpeta_); }

  void Copiar(const QString& origen, const QString& nombre) override {
    if (carpeta_ < 0) Leer();
    try {
      CopiarUno(origen, nombre);
    } catch (const TemarioNoCopiado&) {
      throw;
    } catch (...) {
      // The user may change the diskette while the message is shown: read it again then.
      CerrarCallado(carpeta_);
      throw;
    }
  }

 private:
  struct Entrada {
    QByteArray nombre;
    bool regular;
  };

  // Finds the drive, reads its root once and clears what interrupted backups left there.
  void Leer() {
    en_unidad_.clear();  // what this backup copied stays: a twin of it is still not to be made
    const QString carpeta = UnidadesSistema::CarpetaDeUnidad(letra_);
    if (carpeta.isEmpty()) throw ErrorPlataforma(Err::DispositivoNoDisponible);
    raiz_ = ::Carpeta::Nativo(carpeta);
    const int fd = ::open(raiz_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) LanzarDesdeErrno(errno == ENOENT || errno == ENOTDIR ? ENODEV : errno);
    DIR* d = ::fdopendir(::dup(fd));
    if (!d) {
      const int e = errno;
      ::close(fd);
      LanzarDesdeErrno(e);
    }
    bool restos = false;
    while (const dirent* e = ::readdir(d)) {
      const QByteArray n(e->d_name);
      if (n.startsWith('.')) {
        restos = restos || UnidadesSistema::EsTemporal(n);
        continue;
      }
      if (!TerminaEnPre(n)) continue;
      bool regular = e->d_type == DT_REG;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat st {};
        regular = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
      }
      en_unidad_[Clave(n)].push_back({n, regular});
    }
    ::closedir(d);
    carpeta_ = fd;
    if (restos) UnidadesSistema::QuitarRestos(raiz_);
    sin_nombre_ = QFileInfo::exists(QStringLiteral("/proc/self/fd"));
  }

  void CopiarUno(const QString& origen, const QString& nombre) {
    // Never waits on a pipe or a device, and copies only a regular file.
    int fuente = ::open(::Carpeta::Nativo(origen).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fuente < 0) LanzarDesdeErrno(errno);
    struct stat st {};
    if (::fstat(fuente, &st) != 0) {
      CerrarCallado(fuente);
      LanzarDesdeErrno(errno);
    }
    if (!S_ISREG(st.st_mode)) {
      CerrarCallado(fuente);
      throw TemarioNoCopiado(TemarioNoCopiado::Motivo::NoRegular);
    }
    // O_NONBLOCK has no effect on reading a regular file: it stays.

    const QByteArray bytes = ::Carpeta::Nativo(nombre);
    const QString clave = Clave(bytes);
    std::vector<Entrada>& grupo = en_unidad_[clave];
    QByteArray destino = bytes;
    bool existe = false;
    bool pliega = false;  // the drive finds this name though it lists it in another case
    for (const Entrada& e : grupo) existe = existe || e.nombre == bytes;
    if (!existe && !grupo.empty()) {
      struct stat ya {};
      pliega = ::fstatat(carpeta_, bytes.constData(), &ya, AT_SYMLINK_NOFOLLOW) == 0;
      const Entrada* copiado = nullptr;
      const Entrada* antigua = nullptr;
      for (const Entrada& e : grupo) {
        if (copiados_.contains(e.nombre))
          copiado = copiado ? copiado : &e;
        else if (e.regular)
          antigua = antigua ? antigua : &e;
      }
      // A drive that folds letter case makes this the name of a twin copied earlier in this
      // backup: that copy is kept and this one is not made.
      if (pliega && copiado) {
        CerrarCallado(fuente);
        throw TemarioNoCopiado(TemarioNoCopiado::Motivo::NombreOcupado, QFile::decodeName(copiado->nombre));
      }
      // An older copy in another letter case is the same syllabus to the user and is replaced,
      // unless the program folder holds twins, whose copies each keep their own spelling.
      if (antigua && !copiado && !gemelos_.contains(clave)) {
        destino = antigua->nombre;
        existe = true;
      }
      existe = existe || pliega;
    }

    Escribir(fuente, st, destino, existe);
    CerrarCallado(fuente);

    if (pliega) grupo.clear();
    bool listado = false;
    for (const Entrada& e : grupo) listado = listado || e.nombre == destino;
    if (!listado) grupo.push_back({destino, true});
    copiados_.insert(destino);
  }

  // The copy is made without a name (or under a temporary one where the drive cannot) and
  // takes its name only when complete, so a failure leaves neither a truncated syllabus nor a
  // destroyed older copy. Its lock, taken before it has any name, is held until it has its
  // own: another backup's clean-up never takes it for a left-over.
  void Escribir(int fuente, const struct stat& st, const QByteArray& destino, bool existe) {
    int copia = -1;
    QByteArray temporal;
    bool conNombre = false;  // temporal names the copy on the drive
    if (sin_nombre_) {
      copia = ::openat(carpeta_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (copia < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        const int e = errno;
        CerrarCallado(fuente);
        LanzarDesdeErrno(e);
      }
      if (copia >= 0) ::flock(copia, LOCK_EX | LOCK_NB);
      else sin_nombre_ = false;  // this drive cannot: named copies from here on
    }
    if (copia < 0) {
      // Made and locked while the clean-up of other backups is held off.
      ::flock(carpeta_, LOCK_SH);
      for (int intento = 0; intento < 8 && copia < 0; ++intento) {
        temporal = NombreTemporal();
        copia = ::openat(carpeta_, temporal.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (copia < 0 && errno != EEXIST) break;
      }
      if (copia >= 0) ::flock(copia, LOCK_EX | LOCK_NB);
      const int e = errno;
      ::flock(carpeta_, LOCK_UN);
      if (copia < 0) {
        CerrarCallado(fuente);
        LanzarDesdeErrno(e);
      }
      conNombre = true;
    }
    try {
      // At most the size the file had when its copy started: a file that grows meanwhile
      // cannot fill the drive.
      std::int64_t quedan = st.st_size;
      char bloque[65536];
      while (quedan > 0) {
        const ssize_t n = ::read(fuente, bloque, static_cast<size_t>(std::min<std::int64_t>(quedan, sizeof bloque)));
        if (n < 0) {
          if (errno == EINTR) continue;
          LanzarDesdeErrno(errno);
        }
        if (n == 0) break;
        EscribirTodo(copia, bloque, n);
        quedan -= n;
      }
      ::fchmod(copia, st.st_mode & 07777);  // some drives keep no permissions; not an error
      if (::fsync(copia) != 0) LanzarDesdeErrno(errno);
      const QByteArray propio = "/proc/self/fd/" + QByteArray::number(copia);
      if (!conNombre && !existe &&
          ::linkat(AT_FDCWD, propio.constData(), carpeta_, destino.constData(), AT_SYMLINK_FOLLOW) == 0) {
        // named at once: nothing to replace
      } else {
        if (!conNombre) {
          if (errno != EEXIST && !existe) LanzarDesdeErrno(errno);
          for (int intento = 0; intento < 8 && !conNombre; ++intento) {
            temporal = NombreTemporal();
            if (::linkat(AT_FDCWD, propio.constData(), carpeta_, temporal.constData(), AT_SYMLINK_FOLLOW) == 0)
              conNombre = true;
            else if (errno != EEXIST)
              break;
          }
          if (!conNombre) LanzarDesdeErrno(errno);
        }
        if (::renameat(carpeta_, temporal.constData(), carpeta_, destino.constData()) != 0) LanzarDesdeErrno(errno);
        conNombre = false;
      }
      const int r = ::close(copia);
      copia = -1;
      if (r != 0) LanzarDesdeErrno(errno);
    } catch (...) {
      if (conNombre) ::unlinkat(carpeta_, temporal.constData(), 0);
      CerrarCallado(copia);
      CerrarCallado(fuente);
      throw;
    }
    // The new name must be on the diskette too before the user takes it out.
    if (::fsync(carpeta_) != 0 && errno != EINVAL && errno != EROFS) LanzarDesdeErrno(errno);
  }

  QString letra_;
  QSet<QString> gemelos_;  // keys of names that are twins in the program folder
  int carpeta_ = -1;       // the drive's root, open while what was read of it holds
  QByteArray raiz_;
  bool sin_nombre_ = false;                        // copies are made without a name
  std::map<QString, std::vector<Entrada>> en_unidad_;  // syllabi on the drive, by key
  QSet<QByteArray> copiados_;                      // names this backup put there
};
}  // namespace

bool UnidadesSistema::EsTemporal(const QByteArray& n) {
  const qsizetype largo = sizeof kPrefijoTemporal - 1 + 16 + sizeof kSufijoTemporal - 1;
  if (n.size() != largo || !n.startsWith(kPrefijoTemporal) || !n.endsWith(kSufijoTemporal)) return false;
  const QByteArray cifras = n.mid(sizeof kPrefijoTemporal - 1, 16);
  return std::all_of(cifras.begin(), cifras.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool UnidadesSistema::EsPuntoDeMontaje(const QString& carpeta) {
  const QStorageInfo volumen(carpeta);
  return volumen.isValid() && volumen.rootPath() == QFileInfo(carpeta).canonicalFilePath();
}

QStringList UnidadesSistema::Memorias() {
  const QByteArray usuario = NombreDeUsuario();
  if (usuario.isEmpty()) return {};
  const QByteArray padres[] = {"/media/" + usuario, "/run/media/" + usuario};
  // The last mount on a folder is the one seen there.
  std::map<QByteArray, Montaje> vistos;
  for (const Montaje& m : LeerMontajes()) {
    const qsizetype barra = m.punto.lastIndexOf('/');
    if (barra <= 0 || barra + 1 >= m.punto.size()) continue;
    const QByteArray padre = m.punto.left(barra);
    if (padre == padres[0] || padre == padres[1]) vistos[m.punto] = m;
  }
  std::vector<std::pair<QByteArray, QByteArray>> memorias;  // (name, folder)
  for (const auto& [punto, m] : vistos)
    if (EsExtraible(m)) memorias.emplace_back(punto.mid(punto.lastIndexOf('/') + 1), punto);
  std::sort(memorias.begin(), memorias.end());
  QStringList r;
  for (const auto& par : memorias) r << QFile::decodeName(par.second);
  return r;
}

QString UnidadesSistema::CarpetaDeUnidad(const QString& letra) {
  const bool esA = letra.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
  const bool esB = letra.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0;
  if (!esA && !esB) return {};
  const QString nombrada = qEnvironmentVariable(esA ? "ZORVAL_UNIDAD_A" : "ZORVAL_UNIDAD_B");
  if (!nombrada.isEmpty()) {
    const QFileInfo fi(nombrada);
    return fi.isDir() ? fi.absoluteFilePath() : QString();
  }
  // Resolve links: the mount table names the real folder.
  auto disquete = [](const char* carpeta) {
    const QString real = QFileInfo(QString::fromLatin1(carpeta)).canonicalFilePath();
    return !real.isEmpty() && EsPuntoDeMontaje(real) ? real : QString();
  };
  const QString a = disquete("/media/floppy0");
  const QString b = disquete("/media/floppy1");
  if (esA && !a.isEmpty()) return a;
  if (esB && !b.isEmpty()) return b;
  // The letters that no diskette holds go to the memories, in order.
  const QStringList memorias = Memorias();
  const qsizetype cual = esA || !a.isEmpty() ? 0 : 1;
  return cual < memorias.size() ? memorias[cual] : QString();
}

void UnidadesSistema::QuitarRestos(const QByteArray& carpeta) {
  const int raiz = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (raiz < 0) return;
  // No backup is between making its temporary copy and locking it while this holds.
  ::flock(raiz, LOCK_EX);
  if (DIR* d = ::fdopendir(::dup(raiz))) {
    while (const dirent* e = ::readdir(d)) {
      if (!EsTemporal(QByteArray(e->d_name))) continue;
      const int fd = ::openat(raiz, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      // A copy being written holds its lock; a left-over one has no writer any more.
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(raiz, e->d_name, 0);
      ::close(fd);
    }
    ::closedir(d);
  }
  ::flock(raiz, LOCK_UN);
  ::close(raiz);
}

std::unique_ptr<DestinoCopia> UnidadesSistema::Abrir(const QString& letra, const QStringList& temarios) {
  return std::make_unique<DestinoSistema>(letra, temarios);
}
