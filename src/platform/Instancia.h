#pragma once
#include <QByteArray>
#include <QString>

// Only one copy runs per program folder. The lock is the system's lock on a file, held while
// the copy lives and gone with it however it ends, so what a lock file holds (nothing, garbage,
// the process number of a copy on another computer) never keeps the program shut.
class Instancia {
 public:
  explicit Instancia(const QString& carpetaPrograma);
  ~Instancia();
  Instancia(const Instancia&) = delete;
  Instancia& operator=(const Instancia&) = delete;
  // False when another running copy holds the lock.
  bool Adquirir();
  void Soltar();

 private:
  enum class Resultado { Tomado, Ocupado, NoSePuede };
  Resultado Intentar(const QByteArray& ruta);

  QString carpeta_;
  int fd_ = -1;
  QByteArray ruta_;
};
