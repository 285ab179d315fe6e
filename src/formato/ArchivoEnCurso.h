// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new file written whole or not at all, for the program's backups and for the command-line
// tool: it has no name while it is written (O_TMPFILE) and takes its own only once complete
// and synced, so a failure or a kill leaves neither a truncated file nor a destroyed older one.
// Where the file system allows no nameless file, or while a whole one waits to replace
// another, it has a hidden name; what a killed run left under such a name is removed later by
// one of two rules, the one its writer chose.
#include <sys/types.h>

#include <QByteArray>
#include <functional>

class ArchivoEnCurso {
 public:
  enum class Restos {
    // ".zorval-temario-PID-XXXXXXXX": left over once the process PID is gone. For a tool run
    // that writes its own folder.
    PorProceso,
    // ".zorval-copia-" sixteen small hex digits ".tmp": left over once nobody holds its flock.
    // The file is locked before it has a name, while the folder is held shared, and a clean-up
    // holds the folder exclusively: for drives that several processes may write at once.
    PorCerrojo,
  };
  // Called again and again while another process holds the folder's lock; false gives up, and
  // the call that waited fails with EWOULDBLOCK. None: give up at once.
  using Espera = std::function<bool()>;
  // Whether a failure to set the permissions fails the file (some drives keep none).
  enum class Permisos { Exigidos, SiSePuede };
  enum class Colocado { Hecho, Existe, Fallido };
  // Who makes the file and its name durable: each file itself (a sync of the file, then one of
  // its folder after the rename), or the caller, who writes many and syncs the whole drive once
  // before their renames (syncfs) and the folder once after them.
  enum class Sincronia { Propia, DelLlamador };

  explicit ArchivoEnCurso(Restos restos, Espera espera = {}) : restos_(restos), espera_(std::move(espera)) {}
  ArchivoEnCurso(const ArchivoEnCurso&) = delete;
  ArchivoEnCurso& operator=(const ArchivoEnCurso&) = delete;
  ~ArchivoEnCurso();  // discards it unless it took its place

  // In the folder at the path carpeta.
  bool Crear(const QByteArray& carpeta, mode_t modo, Permisos permisos = Permisos::Exigidos);
  // In the folder open at carpeta, which the caller keeps open while this lives. Without
  // sinNombre, under a hidden name at once.
  bool Crear(int carpeta, mode_t modo, Permisos permisos, bool sinNombre = true);
  // Made without a name (the folder's file system allows it).
  bool SinNombre() const { return sinNombre_; }

  bool Escribir(const char* datos, qsizetype n);
  bool Escribir(const QByteArray& b) { return Escribir(b.constData(), b.size()); }
  // All of it written, and synced (Propia). PorProceso: it also takes its hidden name and is
  // closed, so that many can wait for their place at once. DelLlamador: its buffer goes, so
  // that many can wait with little memory.
  bool Terminar(Sincronia s = Sincronia::Propia);
  // Takes the name nombre in its folder (what follows the last '/' of it); unless reemplazar,
  // an existing file of that name is kept. Then the folder is synced (Propia): a failure of
  // that leaves the file in its place and is told by ErrnoCarpeta().
  Colocado Colocar(const QByteArray& nombre, bool reemplazar, Sincronia s = Sincronia::Propia);
  void Descartar();
  int Errno() const { return errno_; }
  int ErrnoCarpeta() const { return errnoCarpeta_; }

  // Whether a name is one that the rule gives a hidden file.
  static bool EsResto(const QByteArray& nombre, Restos restos);
  // Removes from the folder open at carpeta the regular files a killed run left by that rule.
  // False when the folder's lock could not be had (PorCerrojo, espera gave up): nothing removed.
  static bool QuitarRestos(int carpeta, Restos restos, const Espera& espera = {});
  // write() until all is written; false with errno.
  static bool EscribirTodo(int fd, const char* datos, qsizetype n);

 private:
  bool Fallar(int e);
  bool Volcar();
  bool Nombrar();  // a nameless file takes a hidden name
  void Cerrar();

  Restos restos_;
  Espera espera_;
  int carpeta_ = -1;
  bool carpetaPropia_ = false;  // carpeta_ opened here
  int fd_ = -1;
  QByteArray temporal_;  // the hidden name, "" while it has none
  QByteArray buf_;
  mode_t modo_ = 0600;
  Permisos permisos_ = Permisos::Exigidos;
  bool sinNombre_ = false;
  bool terminado_ = false;
  int errno_ = 0;
  int errnoCarpeta_ = 0;
};
