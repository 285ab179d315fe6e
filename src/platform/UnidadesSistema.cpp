// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UnidadesSistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "formato/ArchivoEnCurso.h"
#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/Montajes.h"

namespace {
// Closes a descriptor once, keeping errno of the failure that is being reported.
void CerrarCallado(int& fd) {
  if (fd < 0) return;
  const int guardado = errno;
  ::close(fd);
  errno = guardado;
  fd = -1;
}

// The key under which letter case is ignored; names that do not decode are keyed by their bytes.
QString Clave(const QByteArray& bytes) {
  const QString texto = QFile::decodeName(bytes);
  if (QFile::encodeName(texto) == bytes) return texto.toCaseFolded();
  return QStringLiteral("\x01") + QString::fromLatin1(bytes);
}

bool TerminaEnPre(const QByteArray& n) { return n.size() > 4 && n.right(4).toLower() == ".pre"; }

// While another process holds the drive's lock, the backup waits for it a short while and
// keeps the window painted and answering (input is left for later); then the drive counts as
// not available. A fresh wait for each lock.
constexpr int kEsperaCerrojoMs = 2000;
ArchivoEnCurso::Espera EsperaBreve() {
  auto desde = std::make_shared<QElapsedTimer>();
  return [desde] {
    if (!desde->isValid()) desde->start();
    if (desde->elapsed() >= kEsperaCerrojoMs) return false;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    ::usleep(10000);
    return true;
  };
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
    const QString carpeta = Montajes::CarpetaDeUnidad(letra_);
    if (carpeta.isEmpty()) throw ErrorPlataforma(Err::DispositivoNoDisponible);
    const QByteArray raiz = ::Carpeta::Nativo(carpeta);
    const int fd = ::open(raiz.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        restos = restos || ArchivoEnCurso::EsResto(n, ArchivoEnCurso::Restos::PorCerrojo);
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
    if (restos && !ArchivoEnCurso::QuitarRestos(fd, ArchivoEnCurso::Restos::PorCerrojo, EsperaBreve())) {
      ::close(fd);
      throw ErrorPlataforma(Err::DispositivoNoDisponible);
    }
    carpeta_ = fd;
    sin_nombre_ = true;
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
        if (copiados_.contains(e.nombre)) copiado = copiado ? copiado : &e;
        else if (e.regular) antigua = antigua ? antigua : &e;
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

  // The copy is made without a name (or under a hidden one where the drive cannot) and
  // takes its name only when complete, so a failure leaves neither a truncated syllabus nor a
  // destroyed older copy. Its lock, taken before it has any name, is held until it has its
  // own: another backup's clean-up never takes it for a left-over.
  void Escribir(int fuente, const struct stat& st, const QByteArray& destino, bool existe) {
    ArchivoEnCurso copia(ArchivoEnCurso::Restos::PorCerrojo, EsperaBreve());
    bool hecho = copia.Crear(carpeta_, st.st_mode & 07777, ArchivoEnCurso::Permisos::SiSePuede, sin_nombre_);
    if (hecho) sin_nombre_ = copia.SinNombre();  // a drive that cannot: named copies from here on
    // At most the size the file had when its copy started: a file that grows meanwhile
    // cannot fill the drive.
    std::int64_t quedan = st.st_size;
    char bloque[65536];
    while (hecho && quedan > 0) {
      const ssize_t n = ::read(fuente, bloque, static_cast<size_t>(std::min<std::int64_t>(quedan, sizeof bloque)));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        CerrarCallado(fuente);
        LanzarDesdeErrno(e);
      }
      if (n == 0) break;
      hecho = copia.Escribir(bloque, n);
      quedan -= n;
    }
    hecho = hecho && copia.Terminar();
    if (hecho) {
      ArchivoEnCurso::Colocado c = copia.Colocar(destino, existe);
      if (c == ArchivoEnCurso::Colocado::Existe) c = copia.Colocar(destino, true);  // made meanwhile
      hecho = c == ArchivoEnCurso::Colocado::Hecho;
    }
    CerrarCallado(fuente);
    if (!hecho) {
      const int e = copia.Errno();
      copia.Descartar();
      Fallo(e, st.st_size);
    }
    // The new name must be on the diskette too before the user takes it out.
    if (copia.ErrnoCarpeta() != 0) LanzarDesdeErrno(copia.ErrnoCarpeta());
  }

  // A failed copy, told as the user can act on it.
  [[noreturn]] void Fallo(int e, std::int64_t tamano) {
    if (e == EWOULDBLOCK) throw ErrorPlataforma(Err::DispositivoNoDisponible);  // another process holds it
    // Some drives say "permission denied" when they are full (FUSE FAT): with less room left
    // than the file takes, it is a full disk whatever the drive said.
    struct statvfs v {};
    if (NumeroDesdeErrno(e) != Err::DiscoLleno && ::fstatvfs(carpeta_, &v) == 0 &&
        static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize) < tamano)
      throw ErrorPlataforma(Err::DiscoLleno);
    LanzarDesdeErrno(e);
  }

  QString letra_;
  QSet<QString> gemelos_;                              // keys of names that are twins in the program folder
  int carpeta_ = -1;                                   // the drive's root, open while what was read of it holds
  bool sin_nombre_ = false;                            // copies are made without a name
  std::map<QString, std::vector<Entrada>> en_unidad_;  // syllabi on the drive, by key
  QSet<QByteArray> copiados_;                          // names this backup put there
};
}  // namespace

std::unique_ptr<DestinoCopia> UnidadesSistema::Abrir(const QString& letra, const QStringList& temarios) {
  return std::make_unique<DestinoSistema>(letra, temarios);
}
