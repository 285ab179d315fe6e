// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UnidadesSistema.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
#include "platform/TrabajoFuera.h"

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

// While another process holds the drive's lock, the backup waits for it a short while (off
// the window's thread); then the drive counts as not available. A fresh wait for each lock.
constexpr int kEsperaCerrojoMs = 2000;
ArchivoEnCurso::Espera EsperaBreve() {
  auto desde = std::make_shared<QElapsedTimer>();
  return [desde] {
    if (!desde->isValid()) desde->start();
    if (desde->elapsed() >= kEsperaCerrojoMs) return false;
    ::usleep(10000);
    TrabajoFuera::Latido();
    return true;
  };
}

// Copies that wait for their names at once, each with its descriptor open (its lock): well
// within the descriptors a process may have, and little memory however many syllabi there are.
std::size_t CopiasEnEspera() {
  struct rlimit l {};
  if (::getrlimit(RLIMIT_NOFILE, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return 1024;
  return std::clamp<std::size_t>(static_cast<std::size_t>(l.rlim_cur / 2), 16, 1024);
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
  ~DestinoSistema() override {
    pendientes_.clear();  // discarded: never named
    CerrarCallado(carpeta_);
  }

  void Copiar(const QString& origen, const QString& nombre) override {
    if (carpeta_ < 0) Leer();
    try {
      CopiarUno(origen, nombre);
    } catch (const TemarioNoCopiado&) {
      AsentarCallado();
      throw;
    } catch (...) {
      AsentarCallado();
      // The user may change the diskette while the message is shown: read it again then.
      CerrarCallado(carpeta_);
      throw;
    }
  }

  // The copies waiting for their names: one sync of the whole drive puts every one's bytes
  // there before any name changes, then the renames, then one sync of the folder for the
  // names. A drive pulled before the end leaves every older copy whole (and, on a drive with a
  // journal, each name on either its older copy or its new whole one).
  void Asentar() override {
    std::vector<Pendiente> lote;
    lote.swap(pendientes_);
    clavesPendientes_.clear();
    if (lote.empty()) return;
    TrabajoFuera::Latido();
    if (::syncfs(carpeta_) != 0) {
      const int e = errno;
      Olvidar(lote, 0);
      LanzarDesdeErrno(e);
    }
    TrabajoFuera::Latido();
    for (std::size_t i = 0; i < lote.size(); ++i) {
      Pendiente& p = lote[i];
      auto c = p.copia->Colocar(p.destino, p.existe, ArchivoEnCurso::Sincronia::DelLlamador);
      if (c == ArchivoEnCurso::Colocado::Existe)  // made meanwhile
        c = p.copia->Colocar(p.destino, true, ArchivoEnCurso::Sincronia::DelLlamador);
      TrabajoFuera::Latido();
      if (c != ArchivoEnCurso::Colocado::Hecho) {
        // The backup ends here as it would have at this copy: the later ones are discarded.
        const int e = p.copia->Errno();
        Olvidar(lote, i);
        ::fsync(carpeta_);
        Fallo(e, p.tamano);
      }
    }
    // The new names must be on the diskette too before the user takes it out.
    if (::fsync(carpeta_) != 0 && errno != EINVAL && errno != EROFS) LanzarDesdeErrno(errno);
  }

 private:
  struct Entrada {
    QByteArray nombre;
    bool regular;
  };
  // A whole copy, written and locked, that waits for its name.
  struct Pendiente {
    std::unique_ptr<ArchivoEnCurso> copia;
    QByteArray destino;
    bool existe;
    std::int64_t tamano;
  };

  void AsentarCallado() noexcept {
    try {
      Asentar();
    } catch (...) {  // the failure of the copy at hand is the one told
    }
  }
  // Copies from desde on that never took their names.
  void Olvidar(const std::vector<Pendiente>& lote, std::size_t desde) {
    for (std::size_t i = desde; i < lote.size(); ++i) copiados_.remove(lote[i].destino);
  }

  // Finds the drive, reads its root once and clears what interrupted backups left there.
  void Leer() {
    en_unidad_.clear();  // what this backup copied stays: a twin of it is still not to be made
    const QString carpeta = Montajes::CarpetaDeUnidad(letra_);
    if (carpeta.isEmpty()) throw ErrorPlataforma(Err::DispositivoNoDisponible);
    const QByteArray raiz = ::Carpeta::Nativo(carpeta);
    const int fd = ::open(raiz.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) LanzarDesdeErrno(errno == ENOENT || errno == ENOTDIR ? ENODEV : errno);
    TrabajoFuera::Latido();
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
    const QByteArray bytes = ::Carpeta::Nativo(nombre);
    const QString clave = Clave(bytes);
    // What the drive says of a name must not miss a copy of this backup still waiting for its own.
    if (clavesPendientes_.contains(clave)) Asentar();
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

    // Only twins meet their key again within one backup: nothing is kept for any other name.
    const bool gemelo = gemelos_.contains(clave);
    std::vector<Entrada> ninguna;
    const auto hallada = en_unidad_.find(clave);
    std::vector<Entrada>& grupo = hallada != en_unidad_.end() ? hallada->second : gemelo ? en_unidad_[clave] : ninguna;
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
      if (antigua && !copiado && !gemelo) {
        destino = antigua->nombre;
        existe = true;
      }
      existe = existe || pliega;
    }

    Escribir(fuente, st, destino, existe);
    CerrarCallado(fuente);
    if (!gemelo) return;
    clavesPendientes_.insert(clave);

    if (pliega) grupo.clear();
    bool listado = false;
    for (const Entrada& e : grupo) listado = listado || e.nombre == destino;
    if (!listado) grupo.push_back({destino, true});
    copiados_.insert(destino);
  }

  // The copy is made without a name (or under a hidden one where the drive cannot) and
  // takes its name only when complete and on the drive (Asentar), so a failure leaves neither a
  // truncated syllabus nor a destroyed older copy. Its lock, taken before it has any name, is
  // held until it has its own: another backup's clean-up never takes it for a left-over.
  void Escribir(int& fuente, const struct stat& st, const QByteArray& destino, bool existe) {
    auto propia = std::make_unique<ArchivoEnCurso>(ArchivoEnCurso::Restos::PorCerrojo, EsperaBreve());
    ArchivoEnCurso& copia = *propia;
    bool hecho = copia.Crear(carpeta_, st.st_mode & 07777, ArchivoEnCurso::Permisos::SiSePuede, sin_nombre_);
    TrabajoFuera::Latido();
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
      TrabajoFuera::Latido();
      quedan -= n;
    }
    hecho = hecho && copia.Terminar(ArchivoEnCurso::Sincronia::DelLlamador);
    TrabajoFuera::Latido();
    CerrarCallado(fuente);
    if (!hecho) {
      const int e = copia.Errno();
      copia.Descartar();
      Fallo(e, st.st_size);
    }
    pendientes_.push_back({std::move(propia), destino, existe, st.st_size});
    if (pendientes_.size() >= tope_) Asentar();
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
  QSet<QByteArray> copiados_;                          // names of twins this backup put there
  std::vector<Pendiente> pendientes_;                  // whole copies waiting for their names
  QSet<QString> clavesPendientes_;                     // their keys
  std::size_t tope_ = CopiasEnEspera();
};
}  // namespace

std::unique_ptr<DestinoCopia> UnidadesSistema::Abrir(const QString& letra, const QStringList& temarios) {
  return std::make_unique<DestinoSistema>(letra, temarios);
}
