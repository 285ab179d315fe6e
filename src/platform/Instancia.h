// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QSocketNotifier;
class QTimer;

// Only one copy runs per program folder. The lock is the system's lock (flock) on the file
// ".zorval.lock" of the program folder, held while the copy lives and gone with it however it
// ends, so what a lock file holds (nothing, garbage, the process number of a copy on another
// computer) never keeps the program shut; other tools read a held lock there as "the program
// runs". Beside it the copy holds a lock on a file of this user's private folder named after
// the program folder, which no one else can reach: whatever is done to the name in the program
// folder, a second copy of this user's finds that one held. The lock stays the lock, and only
// ever a file the program made: what is at its name and is not a lock file of this user's (a
// link, a folder, a hard link, a file with other text) is replaced in one step by a new lock
// file, locked before it has the name (a folder or a file with data is set aside first, never
// written into); and while the copy runs it watches the name and does the same when the file
// is removed or replaced, and, while another process holds what is there, tries again until
// it can.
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
  static constexpr int kReintentoMs = 500;
  std::unique_ptr<QTimer> reintento_;  // while the name is another's
};
