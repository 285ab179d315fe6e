#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QSocketNotifier;

// Only one copy runs per program folder. The lock is the system's lock (flock) on the file
// ".zorval.lock" of the program folder, held while the copy lives and gone with it however it
// ends, so what a lock file holds (nothing, garbage, the process number of a copy on another
// computer) never keeps the program shut; other tools read a held lock there as "the program
// runs". Where the program folder cannot hold it, a file in this user's private folder does.
// The lock stays the lock: while the copy runs it watches the name, and takes the lock again
// at the name when the file is removed or something else is put there.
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
  enum class Resultado { Tomado, Ocupado, NoSePuede };
  Resultado Intentar(const QByteArray& ruta, int& fd);
  bool Sustituir(int& fd);
  void Anotar(int fd);
  void Vigilar();
  bool NombreEsNuestro() const;

  QString carpeta_;
  int fd_ = -1;
  QByteArray ruta_;
  int vigia_ = -1;  // inotify on the lock's folder
  std::unique_ptr<QSocketNotifier> aviso_;
};
