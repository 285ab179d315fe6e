// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QSocketNotifier;

// Only one copy runs per program folder. The lock is the system's lock (flock) on the file
// ".zorval.lock" of the program folder, held while the copy lives and gone with it however it
// ends, so what a lock file holds (nothing, garbage, the process number of a copy on another
// computer) never keeps the program shut; other tools read a held lock there as "the program
// runs". Beside it the copy holds a lock on a file of this user's private folder named after
// the program folder, which no one else can reach: whatever is done to the name in the program
// folder, a second copy of this user's finds that one held. The lock stays the lock: what is
// at its name and is not a regular file of this user's is replaced in one step by a new lock
// file, locked before it has the name (a folder there is set aside first); and while the copy
// runs it watches the name and does the same when the file is removed or replaced.
class Instancia {
 public:
  explicit Instancia(const QString& carpetaPrograma);
  ~Instancia();
  Instancia(const Instancia&) = delete;
  Instancia& operator=(const Instancia&) = delete;
  // False when another running copy holds the lock.
  bool Adquirir();
  void Soltar();
  // Whether the name of the lock still leads to the file this copy holds locked; if not, the
  // lock is taken there again (unless another copy holds that file). Run on every change of
  // the folder while the event loop runs.
  void Revisar();

 private:
  // Ajeno: something at the name that is not a regular file of this user's.
  enum class Resultado { Tomado, Ocupado, NoSePuede, Ajeno };
  static Resultado Intentar(const QByteArray& ruta, int& fd, bool aceptarAjeno);
  static Resultado Tomar(const QByteArray& ruta, int& fd);
  static bool Sustituir(const QByteArray& ruta, int& fd);
  void Anotar(int fd);
  void Vigilar();
  bool NombreEsNuestro() const;

  QString carpeta_;
  int fd_ = -1;  // the lock in the program folder
  QByteArray ruta_;
  int privado_ = -1;  // the lock in this user's private folder
  QByteArray rutaPrivada_;
  int vigia_ = -1;  // inotify on the lock's folder
  std::unique_ptr<QSocketNotifier> aviso_;
};
